#include <text/cp932.h>

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <iterator>

namespace qnd {

namespace {

// A run of two-byte codes that maps onto another run of the same length.
struct CodeRun {
    std::uint16_t first;
    std::uint16_t last;
    std::uint16_t target;
};

// Small letters to capitals. The Cyrillic small letters are split in two
// because the code page has no 0x847F; their capitals 0x8440..0x8460 have no
// gap, so the second half lands one code lower.
constexpr CodeRun kUpperCaseRuns[] = {
    {0x8281, 0x829A, 0x8260}, // ａ..ｚ -> Ａ..Ｚ
    {0x83BF, 0x83D6, 0x839F}, // α..ω -> Α..Ω
    {0x8470, 0x847E, 0x8440}, // а..н -> А..Н
    {0x8480, 0x8491, 0x844F}, // о..я -> О..Я
};

// Hiragana to katakana. The katakana skip 0x837F, the hiragana do not.
constexpr CodeRun kKatakanaRuns[] = {
    {0x829F, 0x82DD, 0x8340}, // ぁ..み -> ァ..ミ
    {0x82DE, 0x82F1, 0x8380}, // む..ん -> ム..ン
    {0x8154, 0x8155, 0x8152}, // ゝゞ -> ヽヾ
};

template <std::size_t N>
constexpr std::uint16_t MapCode(std::uint16_t code, const CodeRun (&runs)[N])
{
    for (const CodeRun& run : runs) {
        if (code >= run.first && code <= run.last)
            return static_cast<std::uint16_t>(run.target + (code - run.first));
    }
    return code;
}

constexpr std::uint16_t CodeAt(const char* bytes)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                      static_cast<unsigned char>(bytes[1]));
}

constexpr void PutCode(char* bytes, std::uint16_t code)
{
    bytes[0] = static_cast<char>(code >> 8);
    bytes[1] = static_cast<char>(code & 0xFF);
}

// Rewrites every two-byte character through runs and every one-byte
// character through mapSingle, walking character by character so that a
// second byte is never seen as a character of its own. Every mapped two-byte
// code has a lead byte from 0x81 to 0x84, so the others are stepped over
// without a table look-up: the index build runs this over every card byte.
template <std::size_t N, typename SingleMap>
void MapCharsInPlace(std::string& text, const CodeRun (&runs)[N], SingleMap mapSingle)
{
    constexpr unsigned char kLastMappedLead = 0x84;
    char* bytes = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        if (!IsLeadByte(lead) || pos + 1 == size) {
            bytes[pos] = mapSingle(bytes[pos]);
            ++pos;
            continue;
        }
        if (lead <= kLastMappedLead) {
            const std::uint16_t code = CodeAt(bytes + pos);
            const std::uint16_t mapped = MapCode(code, runs);
            if (mapped != code)
                PutCode(bytes + pos, mapped);
        }
        pos += 2;
    }
}

constexpr char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char Unchanged(char c)
{
    return c;
}

// Full-width forms of ASCII 0x20..0x7E, as the code page encodes U+3000 and
// U+FF01..U+FF5E.
constexpr char kFirstAscii = 0x20;
constexpr char kLastAscii = 0x7E;
constexpr std::uint16_t kFullWidthAscii[] = {
    0x8140, 0x8149, 0xFA57, 0x8194, 0x8190, 0x8193, 0x8195, 0xFA56, // 　！＂＃＄％＆＇
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E, // （）＊＋，－．／
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, // ０１２３４５６７
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, // ８９：；＜＝＞？
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, // ＠ＡＢＣＤＥＦＧ
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, // ＨＩＪＫＬＭＮＯ
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, // ＰＱＲＳＴＵＶＷ
    0x8277, 0x8278, 0x8279, 0x816D, 0x815F, 0x816E, 0x814F, 0x8151, // ＸＹＺ［＼］＾＿
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, // ｀ａｂｃｄｅｆｇ
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, // ｈｉｊｋｌｍｎｏ
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, // ｐｑｒｓｔｕｖｗ
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,         // ｘｙｚ｛｜｝～
};
static_assert(std::size(kFullWidthAscii) == kLastAscii - kFirstAscii + 1);

// A half-width katakana's full-width form and its forms with the voiced and
// the semi-voiced mark; 0 where the code page has no such character.
struct WideKana {
    std::uint16_t plain;
    std::uint16_t voiced;
    std::uint16_t semiVoiced;
};

constexpr unsigned char kFirstHalfKana = 0xA1;
constexpr unsigned char kLastHalfKana = 0xDF;
constexpr unsigned char kHalfVoicedMark = 0xDE;     // ﾞ
constexpr unsigned char kHalfSemiVoicedMark = 0xDF; // ﾟ
constexpr WideKana kFullWidthKana[] = {
    {0x8142, 0, 0},           {0x8175, 0, 0},           {0x8176, 0, 0},      // 。「」
    {0x8141, 0, 0},           {0x8145, 0, 0},           {0x8392, 0, 0},      // 、・ヲ
    {0x8340, 0, 0},           {0x8342, 0, 0},           {0x8344, 0, 0},      // ァィゥ
    {0x8346, 0, 0},           {0x8348, 0, 0},           {0x8383, 0, 0},      // ェォャ
    {0x8385, 0, 0},           {0x8387, 0, 0},           {0x8362, 0, 0},      // ュョッ
    {0x815B, 0, 0},           {0x8341, 0, 0},           {0x8343, 0, 0},      // ーアイ
    {0x8345, 0x8394, 0},      {0x8347, 0, 0},           {0x8349, 0, 0},      // ウ(ヴ)エオ
    {0x834A, 0x834B, 0},      {0x834C, 0x834D, 0},      {0x834E, 0x834F, 0}, // カ(ガ)キ(ギ)ク(グ)
    {0x8350, 0x8351, 0},      {0x8352, 0x8353, 0},      {0x8354, 0x8355, 0}, // ケ(ゲ)コ(ゴ)サ(ザ)
    {0x8356, 0x8357, 0},      {0x8358, 0x8359, 0},      {0x835A, 0x835B, 0}, // シ(ジ)ス(ズ)セ(ゼ)
    {0x835C, 0x835D, 0},      {0x835E, 0x835F, 0},      {0x8360, 0x8361, 0}, // ソ(ゾ)タ(ダ)チ(ヂ)
    {0x8363, 0x8364, 0},      {0x8365, 0x8366, 0},      {0x8367, 0x8368, 0}, // ツ(ヅ)テ(デ)ト(ド)
    {0x8369, 0, 0},           {0x836A, 0, 0},           {0x836B, 0, 0},      // ナニヌ
    {0x836C, 0, 0},           {0x836D, 0, 0},                                // ネノ
    {0x836E, 0x836F, 0x8370}, {0x8371, 0x8372, 0x8373},                 // ハ(バパ)ヒ(ビピ)
    {0x8374, 0x8375, 0x8376}, {0x8377, 0x8378, 0x8379},                 // フ(ブプ)ヘ(ベペ)
    {0x837A, 0x837B, 0x837C},                                           // ホ(ボポ)
    {0x837D, 0, 0},           {0x837E, 0, 0},           {0x8380, 0, 0}, // マミム
    {0x8381, 0, 0},           {0x8382, 0, 0},           {0x8384, 0, 0}, // メモヤ
    {0x8386, 0, 0},           {0x8388, 0, 0},           {0x8389, 0, 0}, // ユヨラ
    {0x838A, 0, 0},           {0x838B, 0, 0},           {0x838C, 0, 0}, // リルレ
    {0x838D, 0, 0},           {0x838F, 0, 0},           {0x8393, 0, 0}, // ロワン
    {0x814A, 0, 0},           {0x814B, 0, 0},                           // ゛゜
};
static_assert(std::size(kFullWidthKana) == kLastHalfKana - kFirstHalfKana + 1);

void AppendCode(std::string& out, std::uint16_t code)
{
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

// Appends the full-width form of the half-width katakana at pos, taking a
// following voiced or semi-voiced mark into it where the code page has the
// combined character. Returns the number of bytes used.
std::size_t AppendWideKana(std::string& out, std::string_view text, std::size_t pos)
{
    const WideKana& kana = kFullWidthKana[static_cast<unsigned char>(text[pos]) - kFirstHalfKana];
    if (pos + 1 < text.size()) {
        const auto mark = static_cast<unsigned char>(text[pos + 1]);
        const std::uint16_t combined = mark == kHalfVoicedMark       ? kana.voiced
                                       : mark == kHalfSemiVoicedMark ? kana.semiVoiced
                                                                     : 0;
        if (combined != 0) {
            AppendCode(out, combined);
            return 2;
        }
    }
    AppendCode(out, kana.plain);
    return 1;
}

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD"; // U+FFFD

// One iconv conversion descriptor, closed with the object.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts from the start of in and appends to out until in is used up
    // (returns 0) or a sequence does not convert (returns EILSEQ or EINVAL,
    // with in starting at that sequence). Both code sets are stateless, so
    // nothing is left to flush at the end.
    int Convert(std::string_view& in, std::string& out)
    {
        char* inBytes = const_cast<char*>(in.data()); // iconv does not write the input
        std::size_t inLeft = in.size();
        std::size_t used = out.size();
        out.resize(used + inLeft + inLeft / 2 + 16);
        int error = 0;
        for (;;) {
            char* outBytes = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t result = iconv(cd_, &inBytes, &inLeft, &outBytes, &outLeft);
            used = static_cast<std::size_t>(outBytes - out.data());
            if (result != static_cast<std::size_t>(-1))
                break;
            if (errno != E2BIG) {
                error = errno;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                break;
            }
            out.resize(out.size() * 2);
        }
        out.resize(used);
        in.remove_prefix(in.size() - inLeft);
        return error;
    }

private:
    iconv_t cd_;
};

// Without the converter only ASCII can be trusted to read the same.
std::string AsciiToUtf8(std::string_view cp932)
{
    std::string utf8;
    for (const char c : cp932) {
        if (static_cast<unsigned char>(c) < 0x80)
            utf8 += c;
        else
            utf8 += kReplacementUtf8;
    }
    return utf8;
}

} // namespace

bool EndsInLoneLeadByte(std::string_view text)
{
    return !text.empty() && IsLeadByte(static_cast<unsigned char>(text.back())) &&
           IsCharBoundary(text, text.size() - 1);
}

bool IsCharBoundary(std::string_view text, std::size_t pos)
{
    // The end always closes a character: a lead byte as the last byte stands
    // alone.
    if (pos >= text.size())
        return true;
    // A byte outside the lead range always ends a character (alone or as a
    // second byte), and from there the lead-range bytes pair up.
    std::size_t leads = 0;
    while (leads < pos && IsLeadByte(static_cast<unsigned char>(text[pos - 1 - leads])))
        ++leads;
    return leads % 2 == 0;
}

void UpperCaseInPlace(std::string& text)
{
    MapCharsInPlace(text, kUpperCaseRuns, UpperAscii);
}

std::string UpperCase(std::string_view text)
{
    std::string upper(text);
    UpperCaseInPlace(upper);
    return upper;
}

void ToKatakanaInPlace(std::string& text)
{
    MapCharsInPlace(text, kKatakanaRuns, Unchanged);
}

std::string ToKatakana(std::string_view text)
{
    std::string katakana(text);
    ToKatakanaInPlace(katakana);
    return katakana;
}

bool HasHiragana(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) {
        if (CharLength(text, pos) == 2) {
            const std::uint16_t code = CodeAt(text.data() + pos);
            if (MapCode(code, kKatakanaRuns) != code)
                return true;
        }
    }
    return false;
}

std::uint16_t UpperKatakanaCode(std::uint16_t code)
{
    return MapCode(MapCode(code, kUpperCaseRuns), kKatakanaRuns);
}

bool IsKatakanaFoldTarget(std::uint16_t code)
{
    for (const CodeRun& run : kKatakanaRuns) {
        if (code >= run.target && code <= run.target + (run.last - run.first))
            return true;
    }
    return false;
}

std::string ToFullWidth(std::string_view text)
{
    std::string wide;
    wide.reserve(text.size() * 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        const auto b = static_cast<unsigned char>(c);
        if (CharLength(text, pos) == 2) {
            wide.append(text.substr(pos, 2));
            pos += 2;
        } else if (c >= kFirstAscii && c <= kLastAscii) {
            AppendCode(wide, kFullWidthAscii[c - kFirstAscii]);
            ++pos;
        } else if (b >= kFirstHalfKana && b <= kLastHalfKana) {
            pos += AppendWideKana(wide, text, pos);
        } else {
            wide += c;
            ++pos;
        }
    }
    return wide;
}

std::string ToUtf8(std::string_view cp932)
{
    std::string utf8;
    if (cp932.empty())
        return utf8;
    Converter converter("UTF-8", "CP932");
    if (!converter.Valid())
        return AsciiToUtf8(cp932);
    // Each byte that does not decode (or begins a character cut off by the
    // end) stands for one replacement character; the rest still decodes.
    while (converter.Convert(cp932, utf8) != 0 && !cp932.empty()) {
        utf8 += kReplacementUtf8;
        cp932.remove_prefix(1);
    }
    return utf8;
}

std::optional<std::string> FromUtf8(std::string_view utf8)
{
    std::string cp932;
    if (utf8.empty())
        return cp932;
    Converter converter("CP932", "UTF-8");
    if (!converter.Valid() || converter.Convert(utf8, cp932) != 0)
        return std::nullopt;
    return cp932;
}

} // namespace qnd
