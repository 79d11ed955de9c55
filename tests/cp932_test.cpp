#include <text/cp932.h>
#include <text/sjis_literal.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::Sjis;

std::string Utf8Of(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string CodeBytes(unsigned lead, unsigned trail)
{
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

std::string Hex(std::string_view bytes)
{
    std::string out;
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
        out += ' ';
    }
    return out;
}

// Every pair of a lead byte and any second byte, i.e. every two-byte
// character the walkers can meet.
template <typename F>
void ForEachTwoByteCode(F f)
{
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0; trail <= 0xFF; ++trail)
            f(CodeBytes(lead, trail));
    }
}

// ---------------------------------------------------------------------------
// Character boundaries

struct BoundaryCase {
    std::string text;
    std::vector<std::size_t> boundaries; // every boundary in 0..size
};

TEST(Cp932Boundary, MarksTheStartOfEveryCharacter)
{
    const BoundaryCase cases[] = {
        {"", {0}},
        {"abc", {0, 1, 2, 3}},
        {"\x83\x41", {0, 2}},        // ア: second byte is 'A'
        {"\x83\x5C\x5C", {0, 2, 3}}, // ソ then a backslash
        {"\x81\x81\x81"
         "a",
         {0, 2, 4}},                        // lead-range run: the 'a' is a second byte
        {"\x81\x81\x81", {0, 2, 3}},        // odd run: last lead byte stands alone
        {"a\x81", {0, 1, 2}},               // lead byte as the last byte
        {"\xB1\x81\x40", {0, 1, 3}},        // ｱ　: half-width kana is not a lead byte
        {"\x9F\xE0\x80\xFD", {0, 2, 3, 4}}, // 0x80 and 0xFD are outside the lead range
        {"\xA0\x81\xA0", {0, 1, 3}},
        {"\xE0\x40\xFC\xFC\x41", {0, 2, 4, 5}},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> found;
        for (std::size_t pos = 0; pos <= c.text.size(); ++pos) {
            if (IsCharBoundary(c.text, pos))
                found.push_back(pos);
        }
        EXPECT_EQ(found, c.boundaries) << Hex(c.text);
    }
}

// Looking back from pos must give what stepping with CharLength from the start
// gives, for every arrangement of bytes at the edges of the lead ranges; so
// must the lone lead byte at the end.
TEST(Cp932Boundary, AgreesWithWalkingFromTheStart)
{
    const unsigned char alphabet[] = {'a', 0x40, 0x5C, 0x80, 0x81, 0x9F, 0xA0, 0xE0, 0xFC, 0xFD};
    constexpr std::size_t kMaxLength = 5;
    std::vector<std::size_t> digits;
    for (std::size_t length = 0; length <= kMaxLength; ++length) {
        digits.assign(length, 0);
        for (;;) {
            std::string text;
            for (const std::size_t d : digits)
                text += static_cast<char>(alphabet[d]);

            std::vector<bool> expected(text.size() + 1, false);
            for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos))
                expected[pos] = true;
            expected[text.size()] = true;
            for (std::size_t pos = 0; pos <= text.size(); ++pos)
                ASSERT_EQ(IsCharBoundary(text, pos), expected[pos]) << Hex(text) << "at " << pos;
            // A lone lead byte at the end is a last character of one byte
            // that the walk found a lead byte.
            const bool loneLead = !text.empty() && expected[text.size() - 1] &&
                                  IsLeadByte(static_cast<unsigned char>(text.back()));
            ASSERT_EQ(EndsInLoneLeadByte(text), loneLead) << Hex(text);

            std::size_t i = 0;
            while (i < length && ++digits[i] == std::size(alphabet))
                digits[i++] = 0;
            if (i == length)
                break;
        }
    }
}

// ---------------------------------------------------------------------------
// Upper-casing

struct MapCase {
    std::string input;
    std::string expected;
};

TEST(Cp932UpperCase, FoldsLettersCharacterByCharacter)
{
    const MapCase cases[] = {
        {"abcxyz", "ABCXYZ"},
        {"`@[{Z", "`@[{Z"},       // neighbours of the letter ranges
        {"\x83\x61", "\x83\x61"}, // ャ: its 'a' is a second byte
        {"\x83\x61"
         "a",
         "\x83\x61"
         "A"},
        {"\x81\x81\x81"
         "a",
         "\x81\x81\x81"
         "a"},                                    // the 'a' is the second byte of 0x8161
        {"a\x81", "A\x81"},                       // lone lead byte at the end
        {"\xB1", "\xB1"},                         // ｱ
        {"\x82\x81\x82\x9A", "\x82\x60\x82\x79"}, // ａｚ -> ＡＺ
        {"\x83\xBF\x83\xD6", "\x83\x9F\x83\xB6"}, // αω -> ΑΩ
        {"\x84\x70", "\x84\x40"},                 // а -> А
        {"\x84\x76", "\x84\x46"},                 // ё -> Ё
        {"\x84\x7E", "\x84\x4E"},                 // н -> Н (last before the gap)
        {"\x84\x80", "\x84\x4F"},                 // о -> О (first after the gap)
        {"\x84\x91", "\x84\x60"},                 // я -> Я
        {"\x88\x82\x81", "\x88\x82\x81"},         // [0x8882][0x81]: no ａ in it
        {"\x82\x60\x84\x40", "\x82\x60\x84\x40"}, // capitals stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(UpperCase(c.input)), Hex(c.expected)) << Hex(c.input);
        std::string inPlace = c.input;
        UpperCaseInPlace(inPlace);
        EXPECT_EQ(Hex(inPlace), Hex(c.expected)) << Hex(c.input);
    }
}

struct LetterRange {
    char32_t firstSmall;
    char32_t lastSmall;
    char32_t firstCapital;
};

// The small letters of the code page, with their Unicode capitals.
std::vector<std::pair<char32_t, char32_t>> SmallLetters()
{
    const LetterRange ranges[] = {
        {0xFF41, 0xFF5A, 0xFF21}, // ａ..ｚ
        {0x03B1, 0x03C1, 0x0391}, // α..ρ
        {0x03C3, 0x03C9, 0x03A3}, // σ..ω (no final sigma)
        {0x0430, 0x044F, 0x0410}, // а..я
        {0x0451, 0x0451, 0x0401}, // ё
    };
    std::vector<std::pair<char32_t, char32_t>> letters;
    for (const auto& r : ranges) {
        for (char32_t cp = r.firstSmall; cp <= r.lastSmall; ++cp)
            letters.emplace_back(cp, r.firstCapital + (cp - r.firstSmall));
    }
    return letters;
}

TEST(Cp932UpperCase, FoldsEverySmallLetterToItsCapital)
{
    const auto letters = SmallLetters();
    ASSERT_EQ(letters.size(), 26u + 24u + 33u);
    for (const auto& [small, capital] : letters)
        EXPECT_EQ(Hex(UpperCase(Sjis(Utf8Of(small)))), Hex(Sjis(Utf8Of(capital)))) << Utf8Of(small);
}

TEST(Cp932UpperCase, ChangesNoOtherCharacter)
{
    std::size_t changedTwoByte = 0;
    ForEachTwoByteCode([&](const std::string& code) {
        const std::string upper = UpperCase(code);
        ASSERT_EQ(upper.size(), 2u);
        if (upper != code)
            ++changedTwoByte;
    });
    // Exactly the letters of the test above.
    EXPECT_EQ(changedTwoByte, SmallLetters().size());

    for (unsigned b = 0; b <= 0xFF; ++b) {
        const std::string single(1, static_cast<char>(b));
        const bool isSmall = b >= 'a' && b <= 'z';
        EXPECT_EQ(UpperCase(single) != single, isSmall) << Hex(single);
    }
}

// ---------------------------------------------------------------------------
// Katakana

TEST(Cp932Katakana, EveryHiraganaBecomesItsKatakana)
{
    constexpr char32_t kFirstHiragana = 0x3041; // ぁ
    constexpr char32_t kLastHiragana = 0x3093;  // ん
    constexpr char32_t kFirstKatakana = 0x30A1; // ァ
    std::vector<std::pair<char32_t, char32_t>> pairs;
    for (char32_t cp = kFirstHiragana; cp <= kLastHiragana; ++cp)
        pairs.emplace_back(cp, kFirstKatakana + (cp - kFirstHiragana));
    pairs.emplace_back(0x309D, 0x30FD); // ゝ -> ヽ
    pairs.emplace_back(0x309E, 0x30FE); // ゞ -> ヾ
    ASSERT_EQ(pairs.size(), 83u + 2u);

    for (const auto& [hiragana, katakana] : pairs) {
        const std::string hira = Sjis(Utf8Of(hiragana));
        const std::string kata = Sjis(Utf8Of(katakana));
        EXPECT_EQ(Hex(ToKatakana(hira)), Hex(kata)) << Utf8Of(hiragana);
        std::string inPlace = hira;
        ToKatakanaInPlace(inPlace);
        EXPECT_EQ(Hex(inPlace), Hex(kata)) << Utf8Of(hiragana);
        EXPECT_TRUE(HasHiragana(hira)) << Utf8Of(hiragana);
        EXPECT_FALSE(HasHiragana(kata)) << Utf8Of(katakana);
    }
}

TEST(Cp932Katakana, ChangesNoOtherCharacter)
{
    std::size_t changed = 0;
    ForEachTwoByteCode([&](const std::string& code) {
        const std::string katakana = ToKatakana(code);
        ASSERT_EQ(katakana.size(), 2u);
        const bool isChanged = katakana != code;
        EXPECT_EQ(HasHiragana(code), isChanged) << Hex(code);
        if (isChanged)
            ++changed;
    });
    EXPECT_EQ(changed, 83u + 2u);

    for (unsigned b = 0; b <= 0xFF; ++b) {
        const std::string single(1, static_cast<char>(b));
        EXPECT_EQ(ToKatakana(single), single) << Hex(single);
        EXPECT_FALSE(HasHiragana(single)) << Hex(single);
    }
}

TEST(Cp932Katakana, WalksTheTextByCharacter)
{
    const MapCase cases[] = {
        {"", ""},
        {"ab\x82\xA0\x83\x41", "ab\x83\x41\x83\x41"},     // ab あア -> ab アア
        {"\x88\x82\x9F", "\x88\x82\x9F"},                 // [0x8882][0x9F]: no ぁ in it
        {"\x81\x82\x9F\x82\xA0", "\x81\x82\x9F\x82\xA0"}, // [0x8182][0x9F82][0xA0]
        {"\x82", "\x82"},                                 // lone lead byte
        {"\x82\xF1\x82", "\x83\x93\x82"},                 // ん then a lone lead byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(ToKatakana(c.input)), Hex(c.expected)) << Hex(c.input);
        EXPECT_EQ(HasHiragana(c.input), c.input != c.expected) << Hex(c.input);
    }
}

TEST(Cp932Katakana, ConvertsLongTextsWhole)
{
    std::string hiragana;
    std::string katakana;
    for (int i = 0; i < 1000; ++i) {
        hiragana += Sjis("あa");
        katakana += Sjis("アa");
    }
    EXPECT_EQ(ToKatakana(hiragana), katakana);
}

// ---------------------------------------------------------------------------
// Full width

TEST(Cp932FullWidth, AsciiMatchesTheFullWidthForms)
{
    for (char32_t c = 0x20; c <= 0x7E; ++c) {
        const char32_t wide = c == 0x20 ? 0x3000 : 0xFF01 + (c - 0x21);
        const std::string ascii(1, static_cast<char>(c));
        EXPECT_EQ(Hex(ToFullWidth(ascii)), Hex(Sjis(Utf8Of(wide)))) << ascii;
    }
}

TEST(Cp932FullWidth, SignsTakeTheWindowsCodes)
{
    const MapCase cases[] = {
        {" ", "\x81\x40"},                   // 　
        {"-", "\x81\x7C"},                   // －
        {"\\", "\x81\x5F"},                  // ＼
        {"~", "\x81\x60"},                   // ～
        {"\"", "\xFA\x57"},                  // ＂
        {"'", "\xFA\x56"},                   // ＇
        {"12", "\x82\x50\x82\x51"},          // １２
        {"---", "\x81\x7C\x81\x7C\x81\x7C"}, // －－－
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(ToFullWidth(c.input)), Hex(c.expected)) << c.input;
}

TEST(Cp932FullWidth, HalfWidthKanaMatchTheirFullWidthForms)
{
    // The full forms of U+FF61..U+FF9F, in order; each is three bytes of UTF-8.
    const std::string full =
        "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
        "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
    ASSERT_EQ(full.size(), 63u * 3u);
    for (unsigned i = 0; i < 63; ++i) {
        const std::string half(1, static_cast<char>(0xA1 + i));
        EXPECT_EQ(Hex(ToFullWidth(half)), Hex(Sjis(full.substr(i * 3, 3)))) << Hex(half);
        // The half-width form itself, through iconv, is that byte.
        EXPECT_EQ(Hex(Sjis(Utf8Of(0xFF61 + i))), Hex(half));
    }
}

TEST(Cp932FullWidth, ComposesVoicedKanaWhereTheCodePageHasThem)
{
    const std::string voicedMark = "\xDE";     // ﾞ
    const std::string semiVoicedMark = "\xDF"; // ﾟ
    std::string voiced;
    std::string semiVoiced;
    for (unsigned b = 0xA1; b <= 0xDD; ++b) {
        const std::string kana(1, static_cast<char>(b));
        for (const auto* mark : {&voicedMark, &semiVoicedMark}) {
            const std::string wide = ToFullWidth(kana + *mark);
            if (wide.size() == 2) {
                (mark == &voicedMark ? voiced : semiVoiced) += wide;
            } else {
                EXPECT_EQ(Hex(wide), Hex(ToFullWidth(kana) + ToFullWidth(*mark))) << Hex(kana);
            }
        }
    }
    EXPECT_EQ(ToUtf8(voiced), "ヴガギグゲゴザジズゼゾダヂヅデドバビブベボ");
    EXPECT_EQ(ToUtf8(semiVoiced), "パピプペポ");
}

TEST(Cp932FullWidth, ConvertsMixedText)
{
    const MapCase cases[] = {
        {Sjis("ｶﾞ"), Sjis("ガ")},
        {Sjis("ﾊﾟ"), Sjis("パ")},
        {Sjis("ｳﾞ"), Sjis("ヴ")},
        {Sjis("ｶﾟ"), Sjis("カ゜")},
        {Sjis("ｦﾞﾜﾞ"), Sjis("ヲ゛ワ゛")},
        {Sjis("ﾞﾟ"), Sjis("゛゜")},
        {Sjis("ｶﾞﾞ"), Sjis("ガ゛")},
        {Sjis("ﾊﾞﾟ"), Sjis("バ゜")},
        {Sjis("ﾃﾞｯｷ R2"), Sjis("デッキ　Ｒ２")},
        {Sjis("あア亜ソ"), Sjis("あア亜ソ")},   // two-byte characters stay whole
        {Sjis("ｶ") + "\x83\x5C", Sjis("カソ")}, // ソ's second byte is not a backslash
        {"\x83\xDE", "\x83\xDE"},               // a second byte is not a voiced mark
        {"a\x81", Sjis("ａ") + "\x81"},         // lone lead byte at the end
        {"\t\n\x7F\x80\xA0\xFD\xFF", "\t\n\x7F\x80\xA0\xFD\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(ToFullWidth(c.input)), Hex(c.expected)) << ToUtf8(c.input);
}

TEST(Cp932FullWidth, ConvertsLongTextsWhole)
{
    const std::string sevens(300, '7');
    std::string expected;
    for (int i = 0; i < 300; ++i)
        expected += "\x82\x56"; // ７
    EXPECT_EQ(ToFullWidth(sevens), expected);
}

// ---------------------------------------------------------------------------
// UTF-8 conversion

TEST(Cp932Utf8, UsesTheWindowsMappingBothWays)
{
    const MapCase cases[] = {
        {"\x5C", "\\"},
        {"\x7E", "~"},
        {"\x81\x5F", "\xEF\xBC\xBC"}, // U+FF3C ＼
        {"\x81\x60", "\xEF\xBD\x9E"}, // U+FF5E ～
        {"\x81\x61", "\xE2\x88\xA5"}, // U+2225 ∥
        {"\x81\x7C", "\xEF\xBC\x8D"}, // U+FF0D －
        {"\x83\x41\xB1\x88\x9F", "アｱ亜"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(c.input), c.expected) << Hex(c.input);
        const auto back = FromUtf8(c.expected);
        ASSERT_TRUE(back.has_value()) << c.expected;
        EXPECT_EQ(Hex(*back), Hex(c.input)) << c.expected;
    }
}

TEST(Cp932Utf8, ReplacesBadBytesAndGoesOn)
{
    const std::string bad = "\xEF\xBF\xBD"; // U+FFFD
    const MapCase cases[] = {
        {"a\x80"
         "b",
         "a" + bad + "b"},
        {"\xFF\xFD\xFE\xA0", bad + bad + bad + bad},
        {"\x81\x20x", bad + " x"}, // a second byte that cannot follow
        {"\x85\x40", bad + "@"},   // unassigned code
        {"\x81\x7F", bad + "\x7F"},
        {"\x88\x9F\x80\x88\x9F", "亜" + bad + "亜"},
        {"ab\x82", "ab" + bad}, // cut off by the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(c.input), c.expected) << Hex(c.input);
}

TEST(Cp932Utf8, FromUtf8RejectsWhatTheCodePageCannotHold)
{
    const std::string cases[] = {
        "😀",
        "é",
        "caf\xC3\xA9",      // café
        "\xEF\xBF\xBD",     // U+FFFD
        "a\xC3\x28",        // bad continuation byte
        "\xED\xA0\x80",     // surrogate
        "\xC0\xAF",         // overlong '/'
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "abc\xFF",
        "\xE3\x81", // cut off by the end
    };
    for (const auto& c : cases)
        EXPECT_FALSE(FromUtf8(c).has_value()) << Hex(c);
}

TEST(Cp932Utf8, EmptyAndLongTexts)
{
    EXPECT_EQ(ToUtf8(""), "");
    ASSERT_TRUE(FromUtf8("").has_value());
    EXPECT_EQ(*FromUtf8(""), "");

    // Half-width kana triple in size, so the output has to grow.
    std::string cp932;
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        cp932 += "\xB1\x88\x9F"
                 "a"; // ｱ亜a
        utf8 += "ｱ亜a";
    }
    EXPECT_EQ(ToUtf8(cp932), utf8);
    const auto back = FromUtf8(utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, cp932);
}

// Each code of the literal table is the system converter's, so a code
// added by hand cannot be wrong; the table stays sorted without repeats.
TEST(SjisLiteral, EveryTableCodeIsTheConvertersCode)
{
    char32_t previous = 0;
    for (const sjis_literal::CharCode& entry : sjis_literal::kCharCodes) {
        const std::string utf8 = Utf8Of(entry.unicode);
        const std::string expected = Sjis(utf8);
        ASSERT_EQ(expected.size(), 2U) << utf8;
        EXPECT_EQ(static_cast<unsigned char>(expected[0]) << 8 |
                      static_cast<unsigned char>(expected[1]),
                  entry.cp932)
            << utf8;
        EXPECT_LT(previous, entry.unicode) << utf8;
        previous = entry.unicode;
    }
}

TEST(SjisLiteral, ConvertsWhileCompilingAsTheConverterDoes)
{
    static_assert(SjisText<"abc"> == "abc");
    static_assert(SjisText<"">.empty());
    EXPECT_EQ(SjisText<"＋">, Sjis("＋"));
    EXPECT_EQ(SjisText<" を受信しています">, Sjis(" を受信しています"));
    EXPECT_EQ(SjisText<"最新の\r\nアップデート？">, Sjis("最新の\r\nアップデート？"));
    // A C string for the tables that keep one.
    EXPECT_EQ(SjisText<"ＳＣ">.data()[SjisText<"ＳＣ">.size()], '\0');
}

} // namespace
} // namespace qnd
