// The card text rule without a widget: which lines a card shows, and in
// which colour.
#include <carddata/card_text.h>

#include <support/card_fields.h>
#include <support/card_text_inks.h>
#include <support/test_support.h>
#include <text/commatext.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qnd {

// A card record and an explanation list go into CardTextLines, and the coloured lines that come
// out are compared in full and in order. Cases are written in UTF-8; Card and InSjis convert input
// and expectation to Shift-JIS, the encoding the rule works on. The fixture writes a small
// explanation file to a temporary directory and loads it before each test. This operator prints a
// mismatching line readably, and it stands outside the unnamed namespace so that gtest finds it
// through the argument's type.
std::ostream& operator<<(std::ostream& out, const CardTextLine& line)
{
    return out << '"' << ToUtf8(line.text) << "\" " << std::hex << line.color << std::dec;
}

namespace {

using test::kDotInk;
using test::kHeadInk;
using test::kNoteInk;
using test::kPlusInk;
using test::Sjis;

// Expected lines in UTF-8.
struct Shown {
    std::string text;
    Color color;
};

std::vector<CardTextLine> InSjis(const std::vector<Shown>& lines)
{
    std::vector<CardTextLine> converted;
    for (const Shown& line : lines)
        converted.push_back({Sjis(line.text), line.color});
    return converted;
}

// A card named "name", category "cat", description "desc", with these
// ability fields (UTF-8).
CardRecord Card(const std::vector<std::string>& abilities)
{
    // The three head texts are plain ASCII, whose letters have the same bytes in Shift-JIS, so
    // only the abilities need converting.
    test::CardFields card("0");
    card.Set(kFieldName, "name").Set(kFieldCategory, "cat").Set(kFieldDescription, "desc");
    for (const std::string& ability : abilities)
        card.Ability(Sjis(ability));
    return card.Record();
}

// The explanation list of the cases: {key, explanation fields...}.
class CardTextRule : public ::testing::Test {
protected:
    CardTextRule()
    {
        // "abc" and "＋abc" are separate keys, which shows whether a lookup includes the mark. The
        // last entry has a key but no explanation.
        const std::vector<std::vector<std::string>> entries = {
            {"＋A", "e1", "e2"}, {"B", "e3"},        {"unmarked", "u1"},
            {"+half", "h1"},     {"abc", "no mark"}, {"＋abc", "with mark"},
            {"・two（x）"},
        };
        std::string bytes = "#no,key,lines\r\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Fields fields{std::to_string(i)};
            for (const std::string& field : entries[i])
                fields.push_back(Sjis(field));
            bytes += JoinFields(fields) + "\r\n";
        }
        test::WriteFileBytes(dir_.File(kExplanationFileName), bytes);
        // An ASSERT macro cannot be used here, since it returns from the function on failure and
        // gtest does not allow that in a constructor.
        EXPECT_TRUE(data_.LoadExplanationList(dir_.File(kExplanationFileName)));
    }

    // dir_ must stay declared before data_: members are initialised in declaration order, and
    // data_ takes its path from dir_.
    const test::TempDir dir_{"qnd_card_text_rule_"};
    CardData data_{dir_.Path().string() + "/"};
};

// The separator is ten double-byte characters, 20 bytes in Shift-JIS, which the limit tests below
// count on.
const std::vector<Shown> kHead = {
    {"name", kHeadInk}, {"cat", kHeadInk}, {"desc", kHeadInk}, {"－－－－－－－－－－", kHeadInk}};

TEST_F(CardTextRule, MarksChooseTheTextAndTheColourOfEveryLineAfterThem)
{
    struct Case {
        const char* what;
        std::vector<std::string> abilities;
        std::vector<Shown> shown; // after the head lines
    };
    // In the first case "＋A" loses its mark and sets the colour for e1 and e2. "B" has no mark, so
    // it is hidden, yet its explanation e3 still appears in that colour. "※C（x）" keeps its mark,
    // loses the parenthesis and switches the colour. Explanation lines are indented by one
    // full-width space.
    const Case cases[] = {
        {"explanations follow their line's colour; unmarked lines are hidden",
         {"＋A", "B", "※C（x）"},
         {{"A", 0xFFCCBB},
          {"　e1", 0xFFCCBB},
          {"　e2", 0xFFCCBB},
          {"　e3", 0xFFCCBB},
          {"※C", 0x99AAFF}}},
        {"an unmarked first line explains in the head colour", {"unmarked"}, {{"　u1", 0xDEEDF0}}},
        {"a bare plus is an empty line", {"＋"}, {{"", 0xFFCCBB}}},
        {"plus drops only the first mark", {"＋a＋b（c）"}, {{"a＋b（c）", 0xFFCCBB}}},
        {"a dot line without parenthesis is whole", {"・abc"}, {{"・abc", 0xCFDDE0}}},
        {"a dot line ends at the first parenthesis", {"・ab（c）d（e）"}, {{"・ab", 0xCFDDE0}}},
        {"a half-width plus is no mark, its explanation shows",
         {"※n", "+half"},
         {{"※n", 0x99AAFF}, {"　h1", 0x99AAFF}}},
        {"the lookup keeps the mark", {"＋abc"}, {{"abc", 0xFFCCBB}, {"　with mark", 0xFFCCBB}}},
        {"an explanation line of two fields explains nothing",
         {"・two（x）"},
         {{"・two", 0xCFDDE0}}},
        {"no abilities: the head lines alone", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Shown> expected = kHead;
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(CardTextLines(Card(c.abilities), data_), InSjis(expected));
    }
}

TEST_F(CardTextRule, ShortCardLineShowsEmptyHeadLines)
{
    // The name is the fifth field, here "x". Category and description lie past the end of the line
    // and come out as empty lines, so the head keeps its four lines.
    const CardRecord card = CardRecord::FromLine("1,2,3,4,x");
    EXPECT_EQ(
        CardTextLines(card, data_),
        InSjis(
            {{"x", 0xDEEDF0}, {"", 0xDEEDF0}, {"", 0xDEEDF0}, {"－－－－－－－－－－", 0xDEEDF0}}));
}

// Limits small enough to read: the cut comes where each limit says, "…"
// stands for what is left out, and ability lines past the end are not
// looked at.
TEST_F(CardTextRule, TextPastTheLimitsIsCutAndEndsInALeftOutLine)
{
    // The separator is 20 bytes: a line of exactly the limit stays whole.
    const CardTextLimits limits{.lineBytes = 20, .lines = 8, .totalBytes = 1000};
    const std::string twenty(20, 'a');
    struct Case {
        const char* what;
        std::vector<std::string> abilities;
        std::vector<Shown> shown; // after the head lines
    };
    // The byte limit applies to the text without its plus mark, so "＋" and twenty letters stay
    // whole. Nineteen letters and a double-byte "Ａ" make 21 bytes; cutting at 20 would split the
    // character, so 19 remain. The four head lines count towards the limit of 8, leaving room for
    // four more, and the "…" line comes on top of that in the colour of the text it follows.
    const Case cases[] = {
        {"a line of the limit is whole", {"＋" + twenty}, {{twenty, 0xFFCCBB}}},
        {"a longer line is cut, followed by the left-out line, and the text goes on",
         {"＋" + twenty + "bc", "※C"},
         {{twenty, 0xFFCCBB}, {"…", 0xFFCCBB}, {"※C", 0x99AAFF}}},
        {"the cut keeps a double-byte character whole",
         {"＋" + twenty.substr(1) + "Ａ"},
         {{twenty.substr(1), 0xFFCCBB}, {"…", 0xFFCCBB}}},
        {"past the last line the text ends",
         {"＋1", "＋2", "＋3", "＋4", "＋5", "＋6"},
         {{"1", 0xFFCCBB}, {"2", 0xFFCCBB}, {"3", 0xFFCCBB}, {"4", 0xFFCCBB}, {"…", 0xFFCCBB}}},
        {"explanations count as lines",
         {"＋A", "＋A", "＋x"},
         {{"A", 0xFFCCBB},
          {"　e1", 0xFFCCBB},
          {"　e2", 0xFFCCBB},
          {"A", 0xFFCCBB},
          {"…", 0xFFCCBB}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Shown> expected = kHead;
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(CardTextLines(Card(c.abilities), data_, limits), InSjis(expected));
    }

    // The bytes in all: the head lines take 4 + 3 + 4 bytes, so of a budget
    // of 21 the separator gets 10 and the text ends there.
    const CardTextLimits fewBytes{.lineBytes = 100, .lines = 100, .totalBytes = 21};
    // Ten bytes hold five of the separator's double-byte characters. The "…" line is added
    // although the budget is spent, in the head colour, and nothing of "＋A" is shown.
    EXPECT_EQ(CardTextLines(Card({"＋A"}), data_, fewBytes), InSjis({{"name", 0xDEEDF0},
                                                                     {"cat", 0xDEEDF0},
                                                                     {"desc", 0xDEEDF0},
                                                                     {"－－－－－", 0xDEEDF0},
                                                                     {"…", 0xDEEDF0}}));
}

} // namespace
} // namespace qnd
