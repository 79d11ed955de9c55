// Keyword search: the containment rule and the index that makes it fast.
#include <carddata/carddata.h>
#include <carddata/cp932.h>
#include <carddata/search.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <random>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::Sjis;

struct ContainsCase {
    const char* name;
    std::string text;
    std::string part;
    bool expected;
};

TEST(ContainsIgnoringCase, CaseTable)
{
    const std::vector<ContainsCase> cases = {
        {"empty part never matches", "abc", "", false},
        {"empty text never matches", "", "a", false},
        {"ASCII folds both ways", "Blade", "bLADE", true},
        {"not contained", "Blade", "blades", false},
        // ア is 0x83 0x41: its second byte is the letter A.
        {"letter inside a katakana never matches", Sjis("ア"), "a", false},
        {"letter after a katakana matches", Sjis("アa"), "A", true},
        // ソ is 0x83 0x5C: its second byte is a backslash.
        {"backslash inside ソ never matches", Sjis("ソ"), "\\", false},
        {"real backslash after ソ matches", Sjis("ソ") + "\\", "\\", true},
        // ャ is 0x83 0x61: upper-casing must not turn its 0x61 into 'A'.
        {"trail byte is not upper-cased", Sjis("ャ"), Sjis("ャ"), true},
        {"trail byte never matches a capital", Sjis("ャ"), "A", false},
        {"full-width letters fold", Sjis("ａｂ"), Sjis("ＡＢ"), true},
        {"Greek letters fold", Sjis("αβ"), Sjis("ΑΒ"), true},
        {"Cyrillic letters fold", Sjis("ёя"), Sjis("ЁЯ"), true},
        // 0x82 0x60 (Ａ) found at the second byte of 0x81 0x82 would be a false hit.
        {"occurrence at a second byte is skipped, later one found",
         std::string("\x81\x82\x60", 3) + Sjis("Ａ"), Sjis("Ａ"), true},
        {"only occurrence at a second byte", std::string("\x81\x82\x60", 3), Sjis("Ａ"), false},
        {"spans a comma between fields", "1,Blade,x", "e,X", true},
        {"blank in keyword must occur", "red dragon", "d d", true},
        {"blank in keyword not present", "red,dragon", "d d", false},
        {"hiragana is not folded by this test", Sjis("カタナ"), Sjis("かたな"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsIgnoringCase(c.text, c.part), c.expected) << c.name;
}

LineList MakeLines(const std::vector<std::string>& lines)
{
    LineList list;
    for (const auto& line : lines)
        list.Add(line);
    return list;
}

std::vector<std::string> Search(SearchIndex& index, const LineList& lines, const std::string& keyword)
{
    LineList results;
    index.Search(lines, keyword, results);
    return results.Lines();
}

TEST(SearchIndex, KanaKeywordsAndOrder)
{
    const std::string kataLine = "1," + Sjis("カタナ") + ",x";
    const std::string hiraLine = "2," + Sjis("かたな") + ",x";
    const std::string mixedLine = "3," + Sjis("カたな") + ",x"; // neither form as a whole
    const std::string otherLine = "4,blade,x";
    const LineList lines = MakeLines({kataLine, hiraLine, mixedLine, otherLine, kataLine});
    SearchIndex index;

    EXPECT_EQ(Search(index, lines, Sjis("かたな")),
              (std::vector<std::string>{kataLine, hiraLine, kataLine}))
        << "hiragana finds both forms, a mix of the two is no match, duplicates stay";
    EXPECT_EQ(Search(index, lines, Sjis("カタナ")), (std::vector<std::string>{kataLine, kataLine}))
        << "a katakana keyword does not find hiragana text";
    EXPECT_EQ(Search(index, lines, "BLADE"), (std::vector<std::string>{otherLine}));
    EXPECT_TRUE(Search(index, lines, "").empty()) << "empty keyword finds nothing";
    EXPECT_TRUE(Search(index, lines, "x\n4").empty()) << "a match never spans two lines";
    EXPECT_TRUE(Search(index, lines, "x4").empty());

    // A keyword ending in a lone lead byte matches the first byte of a text
    // character; folding that character to katakana must not lose the match.
    const LineList kana = MakeLines({Sjis("かか"), Sjis("カカ")});
    SearchIndex kanaIndex;
    EXPECT_EQ(Search(kanaIndex, kana, Sjis("か") + "\x82"), (std::vector<std::string>{Sjis("かか")}));
}

TEST(SearchIndex, RenewedWhenTheCardListChanges)
{
    const test::TempDir temp("qnd_search_");
    const std::string dir = temp.Path().string() + "/";
    CardData data(dir);
    const std::string path = dir + "search_cards.csv";
    {
        LineList file = MakeLines({"1,alpha", "2,beta"});
        file.SaveToFile(path);
    }
    ASSERT_TRUE(data.LoadCardList(path, false));
    data.SearchCards("alpha");
    EXPECT_EQ(data.ResultList().Lines(), (std::vector<std::string>{"1,alpha"}));
    {
        LineList file = MakeLines({"3,alphabet"});
        file.SaveToFile(path);
    }
    ASSERT_TRUE(data.LoadCardList(path, false));
    EXPECT_EQ(data.ResultList().Count(), 1u) << "a reload leaves the last results alone";
    data.SearchCards("alpha");
    EXPECT_EQ(data.ResultList().Lines(), (std::vector<std::string>{"3,alphabet"}));
}

// Pieces that stress the boundary rule and the folds: kana whose second
// bytes are ASCII letters or a backslash, letters of every folding script,
// runs of lead-range bytes, and a lead byte at the very end of a line.
const std::vector<std::string>& Pieces()
{
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> p;
        for (const char* s : {"ア", "ソ", "ャ", "あ", "そ", "ゃ", "ゝ", "ヽ", "ａ", "Ａ", "α", "Α", "ё",
                              "Ё", "剣", "表", "能", "　", "ー"})
            p.push_back(Sjis(s));
        for (const char* s : {"a", "A", "\\", "@", "b", ",", "\"", " ", "1"})
            p.push_back(s);
        // Lone lead bytes, including those of hiragana and katakana, whose
        // fold changes them.
        for (const char* s : {"\x81", "\x82", "\x83", "\x9F"})
            p.push_back(s);
        return p;
    }();
    return pieces;
}

std::string RandomText(std::mt19937& rng, std::size_t maxPieces)
{
    std::uniform_int_distribution<std::size_t> count(1, maxPieces);
    std::uniform_int_distribution<std::size_t> pick(0, Pieces().size() - 1);
    std::string text;
    for (std::size_t n = count(rng); n > 0; --n)
        text += Pieces()[pick(rng)];
    return text;
}

// The index must give exactly what testing each line by the rule gives.
TEST(SearchIndex, AgreesWithTheLineByLineRule)
{
    std::mt19937 rng(932);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> raw;
        for (int i = 0; i < 12; ++i)
            raw.push_back(RandomText(rng, 10));
        const LineList lines = MakeLines(raw);
        SearchIndex index;
        for (int k = 0; k < 10; ++k) {
            const std::string keyword = RandomText(rng, 2);
            std::vector<std::string> expected;
            for (const auto& line : raw)
                if (ContainsIgnoringCase(line, keyword) ||
                    ContainsIgnoringCase(line, ToKatakana(keyword)))
                    expected.push_back(line);
            ASSERT_EQ(Search(index, lines, keyword), expected)
                << "round " << round << " keyword " << ToUtf8(keyword);
        }
    }
}

} // namespace
} // namespace qnd
