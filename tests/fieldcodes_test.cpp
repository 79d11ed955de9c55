// Rarity labels and colours, category codes and the small text helpers.
#include <carddata/fieldcodes.h>
#include <text/cp932.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <string>
#include <vector>

namespace qnd {
namespace {

using test::Sjis;

TEST(Rarity, LabelAndColourTable)
{
    struct Case {
        const char* rarity;
        const char* grade;
        const char* label; // UTF-8
        Color color;
    };
    // The rarity must read as a whole number from end to end: "+5" counts as 5, while "2a", " 2"
    // and the long run of nines fall to ？ in black, as 6 and -1 do. ASCII grades come out
    // full-width, so grade 12 after Ｎ gives Ｎ１２.
    const std::vector<Case> cases = {
        {"0", "3", "ＳＣ", 0x000000},
        {"1", "3", "Ｎ３", 0x000000},
        {"1", "12", "Ｎ１２", 0x000000},
        {"2", "", "Ｒ", 0x006699},
        {"2", "-", "Ｒ－", 0x006699},
        {"3", "3", "Ｓ", 0x009900}, // grade shown only after N and R
        {"4", "", "Ｅ", 0x990099},
        {"5", "", "ＳＳ", 0x33AA33},
        {"+5", "", "ＳＳ", 0x33AA33},
        {"6", "", "？", 0x000000},
        {"-1", "", "？", 0x000000},
        {"", "", "？", 0x000000},
        {"x", "", "？", 0x000000},
        {"2a", "1", "？", 0x000000},
        {" 2", "1", "？", 0x000000},
        {"99999999999999999999", "", "？", 0x000000},
    };
    for (const auto& c : cases) {
        // The table holds UTF-8 while the labels come back as CP932 bytes, so the expected text is
        // converted first.
        EXPECT_EQ(RarityLabel(c.rarity, c.grade), Sjis(c.label)) << "rarity " << c.rarity;
        EXPECT_EQ(RarityColor(c.rarity), c.color) << "rarity " << c.rarity;
    }
}

TEST(CategoryCode, LastMatchingTestDecides)
{
    // A later match overrides an earlier one: メカ剣系アイテム holds both 剣系 and メカ and ends as MC, not
    // SA. Changing the order of the tests inside CategoryCode would change such results.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"剣系アイテム", "SA"},
        {"銃系アイテム", "GN"},
        {"杖系アイテム", "CN"},
        {"防具", "SH"},
        {"マグ", "SH"},
        {"原生生物", "NA"},
        {"ＡＢユニット", "AB"},
        {"ａｂユニット", "AB"}, // full-width small letters fold to capitals
        {"メカ", "MC"},
        {"ＤＦ", "DF"},
        {"アクション", "AC"},
        {"テクニック", "AC"},
        {"アシスト", "AS"},
        {"防具／メカ", "MC"},
        {"アクション・アシスト", "AS"},
        {"メカ剣系アイテム", "MC"},
        {"AB", ""}, // half-width letters are not the full-width ＡＢ
        {"その他", ""},
        {"", ""},
    };
    for (const auto& [category, code] : cases)
        EXPECT_EQ(CategoryCode(Sjis(category)), code) << category;
}

TEST(TextHelpers, PadZerosCountsBytes)
{
    EXPECT_EQ(PadZeros("7", 3), "007");
    EXPECT_EQ(PadZeros("12", 3), "012");
    EXPECT_EQ(PadZeros("---", 3), "---");
    // The width is a minimum: a longer text comes back uncut.
    EXPECT_EQ(PadZeros("1234", 3), "1234");
    EXPECT_EQ(PadZeros("", 3), "000");
    EXPECT_EQ(PadZeros(Sjis("７"), 3), Sjis("0７")); // two bytes count as two
}

TEST(TextHelpers, BeforeAndAfterSearchBytes)
{
    const std::string plusAbPlusCd = Sjis("＋ab＋cd");
    // The first ＋ decides, so the second one stays in the result.
    EXPECT_EQ(TextAfter(Sjis("＋"), plusAbPlusCd), Sjis("ab＋cd"));
    EXPECT_EQ(TextBefore(Sjis("＋"), plusAbPlusCd), "");
    // A marker that is absent, or empty as below, leaves the text whole in both functions.
    EXPECT_EQ(TextBefore(Sjis("（"), Sjis("攻撃力")), Sjis("攻撃力"));
    EXPECT_EQ(TextAfter(Sjis("（"), Sjis("攻撃力")), Sjis("攻撃力"));
    EXPECT_EQ(TextBefore("", "abc"), "abc");
    EXPECT_EQ(TextAfter("", "abc"), "abc");
    EXPECT_EQ(TextBefore(Sjis("（"), Sjis("火炎（強）")), Sjis("火炎"));
    // Byte search: "A" (0x41) is found inside ア (0x83 0x41).
    EXPECT_EQ(TextAfter("A", Sjis("アx")), "x");
    // The cut leaves the lead byte of a two-byte character alone, so a single-byte marker can
    // yield text that is no longer valid CP932.
    EXPECT_EQ(TextBefore("A", Sjis("アx")), "\x83");
}

} // namespace
} // namespace qnd
