// Checks the bundled sample card set as it lies in AppDir after the build:
// that it is in the form the program reads, and that it holds the cases the
// displays and the other tests rely on finding in it.

#include <carddata/carddata.h>
#include <carddata/cardrecord.h>
#include <fileio/whole_file.h>
#include <search/search.h>
#include <text/commatext.h>
#include <text/cp932.h>
#include <text/linelist.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {
namespace {

const std::string kSampleDir = QUENDLE_SAMPLE_DIR;
const char* const kSampleFiles[] = {kCardFileName, kExplanationFileName, kRevisionFileName};

using test::Sjis;

std::string ReadSample(const std::string& name)
{
    auto bytes = ReadWholeFile(kSampleDir + name);
    EXPECT_TRUE(bytes.has_value()) << kSampleDir + name;
    return bytes.value_or(std::string());
}

// The file's lines exactly as stored, split at CR LF only, so that a stray
// lone CR or LF shows up inside a line instead of being hidden.
std::vector<std::string> RawLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    return lines;
}

bool IsCommentOrBlank(const std::string& line)
{
    return line.empty() || line[0] == '#';
}

CardData LoadCards(bool online)
{
    CardData data(kSampleDir);
    EXPECT_TRUE(data.LoadCardList(kSampleDir + kCardFileName, online));
    return data;
}

std::vector<CardRecord> Records(const LineList& cards)
{
    std::vector<CardRecord> records;
    for (const auto& line : cards) {
        records.push_back(CardRecord::FromLine(line));
    }
    return records;
}

TEST(SampleData, FilesAreShiftJisWithCrLfAfterEveryLine)
{
    // Text each file must hold: proves it is Shift-JIS, not UTF-8 bytes that
    // happen to decode.
    const std::map<std::string, std::string> marker = {{kCardFileName, "剣系アイテム"},
                                                       {kExplanationFileName, "＋灯火"},
                                                       {kRevisionFileName, "霧鯨"}};
    for (const char* name : kSampleFiles) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadSample(name);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r') {
                EXPECT_EQ(bytes[i + 1], '\n') << "lone CR at byte " << i;
            } else if (bytes[i] == '\n') {
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
            }
        }
        const std::string utf8 = ToUtf8(bytes);
        EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << "bytes that are not Shift-JIS";
        EXPECT_NE(utf8.find(marker.at(name)), std::string::npos);
        EXPECT_TRUE(FromUtf8(utf8) == bytes) << "does not convert back to the same bytes";
    }
}

TEST(SampleData, LoadingStripsExactlyTheCommentAndBlankLines)
{
    CardData data(kSampleDir);
    ASSERT_TRUE(data.LoadCardList(kSampleDir + kCardFileName, false));
    ASSERT_TRUE(data.LoadExplanationList(kSampleDir + kExplanationFileName));
    const std::map<std::string, const LineList*> loaded = {
        {kCardFileName, &data.CardList()}, {kExplanationFileName, &data.ExplanationList()}};

    for (const char* name : kSampleFiles) {
        SCOPED_TRACE(name);
        const auto raw = RawLines(ReadSample(name));
        ASSERT_FALSE(raw.empty());
        // A header, a comment further down and a blank line in every file.
        EXPECT_EQ(raw.front()[0], '#');
        EXPECT_TRUE(std::any_of(raw.begin() + 1, raw.end(),
                                [](const auto& l) { return !l.empty() && l[0] == '#'; }));
        EXPECT_TRUE(std::any_of(raw.begin(), raw.end(), [](const auto& l) { return l.empty(); }));

        if (auto it = loaded.find(name); it != loaded.end()) {
            std::vector<std::string> expected;
            std::copy_if(raw.begin(), raw.end(), std::back_inserter(expected),
                         [](const auto& l) { return !IsCommentOrBlank(l); });
            const auto& lines = it->second->Lines();
            ASSERT_EQ(lines.size(), expected.size());
            for (std::size_t i = 0; i < lines.size(); ++i) {
                ASSERT_EQ(lines[i], expected[i]) << "line " << i << ": " << ToUtf8(expected[i]);
            }
        }
    }
}

TEST(SampleData, CardLinesHoldAllDisplayedFieldsAndEveryCode)
{
    const CardData data = LoadCards(false);
    const auto records = Records(data.CardList());
    ASSERT_FALSE(records.empty());

    std::set<std::string> rarities;
    for (const auto& card : records) {
        EXPECT_GE(card.fields.size(), static_cast<std::size_t>(kFirstAbilityField))
            << ToUtf8(JoinFields(card.fields));
        rarities.insert(std::string(card.Rarity()));
    }
    for (const char* rarity : {"0", "1", "2", "3", "4", "5"}) {
        EXPECT_TRUE(rarities.count(rarity)) << "rarity " << rarity;
    }
    EXPECT_TRUE(std::any_of(rarities.begin(), rarities.end(), [](const std::string& r) {
        return r.size() != 1 || r[0] < '0' || r[0] > '5';
    })) << "no rarity outside 0..5";

    const char* const categoryTexts[] = {
        "剣系アイテム", "銃系アイテム", "杖系アイテム", "防具",       "マグ",       "原生",
        "ＡＢ",         "メカ",         "ＤＦ",         "アクション", "テクニック", "アシスト"};
    auto hasCategoryText = [&](std::string_view category, const char* text) {
        return ContainsIgnoringCase(category, Sjis(text));
    };
    for (const char* text : categoryTexts) {
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const CardRecord& c) {
            return hasCategoryText(c.Category(), text);
        })) << text;
    }
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const CardRecord& c) {
        return hasCategoryText(c.Category(), "複");
    }));
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const CardRecord& c) {
        return std::none_of(std::begin(categoryTexts), std::end(categoryTexts),
                            [&](const char* text) { return hasCategoryText(c.Category(), text); });
    })) << "no card outside the twelve categories";
}

// Every revision must hit a card, by its name as the earlier revision lines
// left it, and name a field that card has; a revision that silently matches
// nothing would leave the Online cases untested.
TEST(SampleData, EveryRevisionNamesAnExistingCard)
{
    const CardData data = LoadCards(false);
    std::multimap<std::string, std::size_t> fieldCountByName;
    for (const auto& card : Records(data.CardList())) {
        fieldCountByName.emplace(card.Name(), card.fields.size());
    }
    LineList revisions;
    ASSERT_TRUE(revisions.LoadFromFile(kSampleDir + kRevisionFileName));
    revisions.RemoveCommentAndBlankLines();
    ASSERT_FALSE(revisions.Empty());

    for (const auto& line : revisions) {
        const Fields rev = SplitFields(line);
        SCOPED_TRACE(ToUtf8(line));
        ASSERT_GE(rev.size(), 4u);
        const auto [first, last] = fieldCountByName.equal_range(rev[1]);
        ASSERT_TRUE(first != last) << "no card of that name";
        ASSERT_FALSE(rev[2].empty());
        ASSERT_TRUE(
            std::all_of(rev[2].begin(), rev[2].end(), [](char c) { return c >= '0' && c <= '9'; }));
        const std::size_t index = std::stoul(rev[2]);
        for (auto it = first; it != last; ++it) {
            EXPECT_LT(index, it->second);
        }
        if (index == kFieldName) {
            std::vector<std::size_t> counts;
            for (auto it = first; it != last; ++it)
                counts.push_back(it->second);
            fieldCountByName.erase(rev[1]);
            for (std::size_t count : counts)
                fieldCountByName.emplace(rev[3], count);
        }
    }
}

TEST(SampleData, RevisionsChangeExactlyTheExpectedFields)
{
    struct Change {
        const char* no;
        std::size_t field;
        const char* text;
    };
    // Both cards called 霧鯨; a rename followed by a revision under the new
    // name; a new text with a comma; two revisions of one card.
    const Change changes[] = {
        {"39", kFieldAP, "7"},
        {"40", kFieldAP, "7"},
        {"3", kFieldName, "錆鉄の番犬・改"},
        {"3", kFieldHP, "18"},
        {"1", kFieldDescription, "霧が晴れたら,港で会おう。"},
        {"31", kFieldRarity, "2"},
        {"31", kFieldGrade, "3"},
        {"95", kFieldPips, "4"},
    };
    const CardData offline = LoadCards(false);
    const CardData online = LoadCards(true);
    ASSERT_EQ(online.CardList().Count(), offline.CardList().Count());

    std::vector<int> applied(std::size(changes), 0);
    for (std::size_t i = 0; i < offline.CardList().Count(); ++i) {
        const std::string_view before = offline.CardList().Get(i);
        const std::string_view after = online.CardList().Get(i);
        Fields expected = SplitFields(before);
        bool changed = false;
        for (std::size_t c = 0; c < std::size(changes); ++c) {
            if (FieldAt(expected, kFieldNo) == changes[c].no) {
                expected.at(changes[c].field) = Sjis(changes[c].text);
                changed = true;
                ++applied[c];
            }
        }
        SCOPED_TRACE(ToUtf8(before));
        // An untouched line keeps its bytes; a changed one is rewritten whole.
        EXPECT_EQ(after, changed ? JoinFields(expected) : before);
    }
    for (std::size_t c = 0; c < std::size(changes); ++c) {
        EXPECT_EQ(applied[c], 1) << "card No " << changes[c].no;
    }
}

// Each mark colours its lines differently, so each needs an explained ability
// to show on; and an explanation whose key no card has is never shown.
TEST(SampleData, ExplanationsReachAbilitiesOfEveryMark)
{
    CardData data = LoadCards(false);
    ASSERT_TRUE(data.LoadExplanationList(kSampleDir + kExplanationFileName));
    std::set<std::string> abilities;
    for (const auto& card : Records(data.CardList())) {
        for (std::size_t i = 0; i < card.AbilityCount(); ++i) {
            abilities.emplace(card.Ability(i));
        }
    }
    for (const char* mark : {"＋", "※", "・"}) {
        const std::string prefix = Sjis(mark);
        EXPECT_TRUE(std::any_of(abilities.begin(), abilities.end(), [&](const std::string& a) {
            return a.starts_with(prefix) && SplitFields(data.FindExplanation(a)).size() >= 3;
        })) << mark;
    }
    for (const auto& line : data.ExplanationList()) {
        const std::string key(FieldAt(SplitFields(line), 1));
        EXPECT_TRUE(abilities.count(key)) << "explains no card: " << ToUtf8(line);
    }
}

} // namespace
} // namespace qnd
