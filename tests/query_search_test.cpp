// A keyword that finds nothing, read as a query: how keywords read, what a
// small card set answers, that every keyword that finds cards finds what it
// always did, and the search against a plain reference over random cards.
#include <carddata/card_query.h>
#include <carddata/carddata.h>
#include <carddata/query_search.h>
#include <search/search.h>
#include <search/worker_pool.h>
#include <text/cp932.h>

#include <gtest/gtest.h>
#include <support/card_fields.h>
#include <support/query_reference.h>
#include <support/test_support.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::CardFields;
using test::Sjis;

const char* NumberName(QueryNumber number)
{
    switch (number) {
    case QueryNumber::No:
        return "No";
    case QueryNumber::HP:
        return "HP";
    case QueryNumber::AP:
        return "AP";
    case QueryNumber::TP:
        return "TP";
    case QueryNumber::MV:
        return "MV";
    }
    return "?";
}

const char* ComparisonSign(Comparison comparison)
{
    switch (comparison) {
    case Comparison::Equal:
        return "=";
    case Comparison::Less:
        return "<";
    case Comparison::Greater:
        return ">";
    case Comparison::LessOrEqual:
        return "<=";
    case Comparison::GreaterOrEqual:
        return ">=";
    }
    return "?";
}

// The query in one line of UTF-8: groups between " | ", each word quoted.
std::string Describe(const std::optional<CardQuery>& query)
{
    if (!query)
        return "no query";
    std::string out;
    for (const QueryGroup& group : query->groups) {
        if (!out.empty())
            out += " | ";
        for (std::size_t t = 0; t < group.size(); ++t) {
            const QueryTerm& term = group[t];
            out += t > 0 ? " " : "";
            out += term.excluded ? "-" : "";
            if (term.kind == QueryTerm::Kind::Text)
                out += "\"" + ToUtf8(term.text) + "\"";
            else
                out += std::string(NumberName(term.number)) + ComparisonSign(term.comparison) +
                       std::to_string(term.value);
        }
    }
    return out;
}

TEST(ReadQuery, ReadsEachFormInEitherWidthAndRefusesBrokenOnes)
{
    struct Case {
        const char* keyword; // UTF-8
        const char* reads;
    };
    const Case cases[] = {
        // One plain word is the keyword itself, however it looks.
        {"剣", "no query"},
        {"RX-9", "no query"},
        {"HPx", "no query"},
        {"#x", "no query"},
        {"No.x", "no query"},
        {"", "no query"},
        {"  ", "no query"},
        // Words, blanks half- and full-width, any number of them.
        {"剣 炎", "\"剣\" \"炎\""},
        {"剣　炎", "\"剣\" \"炎\""},
        {" 剣  　炎 ", "\"剣\" \"炎\""},
        {" 剣", "\"剣\""},
        // ポ is 0x83 0x7C: its second byte is not a bar; ー is no minus.
        {"ポ ーポ", "\"ポ\" \"ーポ\""},
        // Bars, with or without blanks, half- or full-width.
        {"剣|炎", "\"剣\" | \"炎\""},
        {"剣 槍 | 炎", "\"剣\" \"槍\" | \"炎\""},
        {"剣｜炎", "\"剣\" | \"炎\""},
        // Exclusions and phrases.
        {"剣 -炎", "\"剣\" -\"炎\""},
        {"－炎", "-\"炎\""},
        {"--x", "-\"-x\""},
        {"剣 RX-9", "\"剣\" \"RX-9\""},
        {"\"red dragon\"", "\"red dragon\""},
        {"-\"a | b\" c", "-\"a | b\" \"c\""},
        {"“赤い 竜”", "\"赤い 竜\""},
        {"＂赤い 竜＂", "\"赤い 竜\""},
        // Stats against numbers: every sign, any case, full-width, ≦ and ≧.
        {"HP>=1000", "HP>=1000"},
        {"hp<=3", "HP<=3"},
        {"Ap<3", "AP<3"},
        {"tP>0", "TP>0"},
        {"MV=2", "MV=2"},
        {"ＨＰ＞＝１０", "HP>=10"},
        {"ｍｖ＜２", "MV<2"},
        {"HP≧5 AP≦1", "HP>=5 AP<=1"},
        {"-HP>5", "-HP>5"},
        {"HP>=007", "HP>=7"},
        // Card numbers.
        {"No.12", "No=12"},
        {"no.012", "No=12"},
        {"Ｎｏ．１２", "No=12"},
        {"#12", "No=12"},
        {"＃１２ | #3", "No=12 | No=3"},
        {"剣 No.x", "\"剣\" \"No.x\""},
        // Broken: nothing around a bar, an unclosed or empty quote, a bare
        // minus, a quote inside a word or stuck to one, a sign without a number.
        {"剣 |", "no query"},
        {"| 剣", "no query"},
        {"剣 || 炎", "no query"},
        {"\"剣 炎", "no query"},
        {"\"\"", "no query"},
        {"剣 \"\"", "no query"},
        {"- 剣", "no query"},
        {"剣 -", "no query"},
        {"剣\"炎 x", "no query"},
        {"\"剣\"炎", "no query"},
        {"HP>=", "no query"},
        {"HP>=x", "no query"},
        {"HP>-1", "no query"},
        {"HP=>1", "no query"},
        {"剣 HP<1.5", "no query"},
        {"HP>=99999999999999999999", "no query"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(ReadQuery(Sjis(c.keyword))), c.reads) << c.keyword;
}

// Eight cards: two people in the fog, two machines, a card without number
// or stats, a giant with stats beyond a byte and in full-width digits, and
// two cards spelling ひかり in hiragana and in katakana.
std::vector<std::string> SmallCardSet()
{
    using F = CardField;
    const auto card = [](const char* no, const char* name, const char* hp, const char* ap,
                         const char* tp, const char* mv, const char* category,
                         const char* description) {
        CardFields fields;
        fields.Set(F::kFieldNo, no)
            .Set(F::kFieldName, Sjis(name))
            .Set(F::kFieldHP, Sjis(hp))
            .Set(F::kFieldAP, Sjis(ap))
            .Set(F::kFieldTP, Sjis(tp))
            .Set(F::kFieldMV, Sjis(mv))
            .Set(F::kFieldCategory, Sjis(category))
            .Set(F::kFieldDescription, Sjis(description));
        return fields;
    };
    return {
        card("1", "灯守ミナセ", "12", "3", "2", "2", "人物", "白霧の夜にランタンを灯す。")
            .Ability(Sjis("＋先制"))
            .Line(),
        card("2", "潮読みのコハク", "9", "2", "4", "3", "人物", "霧を読む占い師。").Line(),
        card("3", "錆鉄の番犬", "14", "4", "0", "2", "メカ", "港の番兵。")
            .Ability(Sjis("＋反撃"))
            .Line(),
        card("12", "RX-9 ハウンド", "8", "3", "0", "3", "メカ", "番犬の高速型。")
            .Ability(Sjis("＋先制"))
            .Line(),
        card("0", "霧の小道", "", "-", "?", "", "アクション", "霧が深くなる。").Line(),
        card("20", "鋼の巨人", "1200", "１５", "", "1", "メカ・複合", "大きな Blade を持つ。")
            .Line(),
        card("007", "ひかりの剣", "5", "5", "5", "5", "剣系アイテム", "Red Dragon slayer").Line(),
        card("8", "ヒカリの盾", "6", "1", "1", "1", "防具", "red dragon's scale").Line(),
    };
}

LineList ToLineList(const std::vector<std::string>& lines)
{
    LineList list;
    for (const std::string& line : lines)
        list.Add(line);
    return list;
}

std::vector<std::string> Numbers(const LineList& results)
{
    std::vector<std::string> numbers;
    for (std::string_view line : results)
        numbers.emplace_back(CardRecord::FromLine(line).No());
    return numbers;
}

class SmallCardSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = dir_.Path().string() + "/" + kCardFileName;
        ToLineList(SmallCardSet()).SaveToFile(path);
        ASSERT_TRUE(data_.LoadCardList(path, false));
    }

    std::vector<std::string> Find(const char* keyword)
    {
        data_.SearchCards(Sjis(keyword));
        return Numbers(data_.ResultList());
    }

    test::TempDir dir_{"qnd_query_"};
    CardData data_{dir_.Path().string() + "/"};
};

TEST_F(SmallCardSetTest, EachFormAndTheirCombinationsFindTheirCards)
{
    using Nos = std::vector<std::string>;
    struct Case {
        const char* keyword;
        Nos found;
    };
    const Case cases[] = {
        // Words in any order, blanks of either width.
        {"霧 人物", {"1", "2"}},
        {"人物 霧", {"1", "2"}},
        {"人物　霧", {"1", "2"}},
        {"ハウンド rx", {"12"}},
        {"red DRAGON", {"007", "8"}},
        // Hiragana also finds katakana, never the other way.
        {"ひかり 剣", {"007"}},
        {"ひかり 盾", {"8"}},
        {"ヒカリ 剣", {}},
        // Exclusions, bars, and both.
        {"メカ -先制", {"3", "20"}},
        {"dragon -slayer", {"8"}},
        {"先制 | 反撃", {"1", "3", "12"}},
        {"人物 | メカ 先制", {"1", "2", "12"}},
        {"先制 | 先制 人物", {"1", "12"}},
        {"-霧 -メカ -ひかり", {}},
        {"-霧 -メカ", {"007", "8"}},
        // A phrase; the card line holds the quotes of a quoted field, so
        // the name in its quotes is found as the keyword itself.
        {"\"9 ハウ\"", {"12"}},
        {"\"9  ハウ\"", {}},
        {"\"RX-9 ハウンド\"", {"12"}},
        // A keyword with a blank that a line holds as it stands is no query.
        {"Dragon s", {"007"}},
        // Stats as the panel shows them: a card without the value never
        // matches; 1200 and full-width １５ are read like any number.
        {"HP>=12", {"1", "3", "20"}},
        {"ＨＰ＞＝１２", {"1", "3", "20"}},
        {"hp<9", {"12", "007", "8"}},
        {"AP=15", {"20"}},
        {"ap≧5", {"20", "007"}},
        {"TP>0 MV<3", {"1", "8"}},
        {"MV=5 | HP>1000", {"20", "007"}},
        {"-HP>=1", {"0"}},
        {"HP<0", {}},
        {"メカ HP<10 | 人物 AP>2", {"1", "12"}},
        // Card numbers; No "0" is shown as "---", so no card is numbered 0.
        {"No.12", {"12"}},
        {"#12", {"12"}},
        {"＃１２", {"12"}},
        {"ｎｏ．１２", {"12"}},
        {"#7", {"007"}},
        {"#20 | #3", {"3", "20"}},
        {"No.0", {}},
        {"人物 -#1", {"2"}},
        // Not queries, or queries that find nothing: "none", as before.
        {"竜", {}},
        {"霧 |", {}},
        {"\"霧 人物", {}},
        {"HP>=x", {}},
        {"- 霧", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.keyword), c.found) << c.keyword;
}

TEST_F(SmallCardSetTest, StatsFollowTheCardListAcrossReloadsAndRevisions)
{
    EXPECT_EQ(Find("HP>1000"), std::vector<std::string>{"20"});
    // The giant loses its HP and the first card gains one beyond a byte.
    {
        LineList revisions;
        revisions.Add("1," + Sjis("鋼の巨人") + ",11,-");
        revisions.Add("1," + Sjis("灯守ミナセ") + ",11,5000");
        revisions.SaveToFile(dir_.Path().string() + "/" + kRevisionFileName);
    }
    ASSERT_TRUE(data_.LoadCardList(dir_.Path().string() + "/" + kCardFileName, true));
    EXPECT_EQ(Find("HP>1000"), std::vector<std::string>{"1"});
    EXPECT_EQ(Find("HP=5000 人物"), std::vector<std::string>{"1"});
}

// Stats of many values, few values, nearly one value and values beyond 32 bits,
// with buckets cut from all cards and from a sample of 100 that misses most
// values: every comparison agrees with the number the panel shows.
TEST(CardStats, ComparisonsAgreeWithTheShownNumbersWhateverTheBuckets)
{
    std::mt19937 rng(12);
    const auto below = [&](std::uint64_t n) {
        return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng);
    };
    std::vector<std::string> cards;
    for (int i = 0; i < 20000; ++i) { // the cards are read in parts of a few thousand
        CardFields fields;
        const std::uint64_t hp = below(2000);
        fields.Set(kFieldHP, below(10) == 0   ? std::string(below(2) ? "-" : "")
                             : below(10) == 0 ? ToFullWidth(std::to_string(hp))
                                              : std::to_string(hp));
        fields.Set(kFieldAP, std::to_string(below(6)));
        // One value, but for an 8 now and then in the second of the parts the
        // cards are read in, where no sample falls: the bucket of 7 holds one
        // value in some parts and two in another (the sample of 100 takes every
        // 200th card).
        fields.Set(kFieldTP, i > 9000 && i < 15000 && i % 7 == 1 && i % 200 != 0 ? "8" : "7");
        fields.Set(kFieldMV, std::to_string(below(3) * 1000000000000u + below(3)));
        cards.push_back(fields.Line());
    }
    const LineList lines = ToLineList(cards);
    const Comparison comparisons[] = {Comparison::Equal, Comparison::Less, Comparison::Greater,
                                      Comparison::LessOrEqual, Comparison::GreaterOrEqual};
    const CardStat statOf[] = {CardStat::HP, CardStat::AP, CardStat::TP, CardStat::MV};
    const QueryNumber numberOf[] = {QueryNumber::HP, QueryNumber::AP, QueryNumber::TP,
                                    QueryNumber::MV};
    std::vector<std::array<std::optional<std::uint64_t>, 4>> shown;
    for (const std::string& card : cards) {
        const CardRecord record = CardRecord::FromLine(card);
        shown.push_back({test::ShownByThePanel(record, numberOf[0]),
                         test::ShownByThePanel(record, numberOf[1]),
                         test::ShownByThePanel(record, numberOf[2]),
                         test::ShownByThePanel(record, numberOf[3])});
    }
    WorkerPool pool(3);
    for (std::size_t sample : {CardStats::kSampleCards, std::size_t{100}}) {
        CardStats stats;
        stats.Build(lines, &pool, sample);
        for (int t = 0; t < 200; ++t) {
            const std::size_t s = below(4);
            const Comparison comparison = comparisons[below(5)];
            const std::uint64_t number = s == 2               ? 6 + below(4)
                                         : s == 3 && below(2) ? 1000000000000u + below(3)
                                                              : below(2100);
            const CardStats::Test test = stats.MakeTest(statOf[s], comparison, number);
            for (std::size_t card = 0; card < cards.size(); ++card) {
                const std::optional<std::uint64_t> value = shown[card][s];
                ASSERT_EQ(stats.Holds(lines, card, test),
                          value && test::ReferenceCompare(*value, comparison, number))
                    << cards[card] << " stat " << s << " number " << number << " sample " << sample;
            }
        }
    }
}

// Keywords cut from the sample cards at character boundaries, most of them
// holding a blank or a '-' and so readable as queries: each finds exactly
// the cards the keyword rule finds, in the same order.
TEST(QuerySearchGuarantee, KeywordsThatFindCardsFindWhatTheyAlwaysFound)
{
    CardData data(QUENDLE_SAMPLE_DIR);
    ASSERT_TRUE(data.LoadCardList(std::string(QUENDLE_SAMPLE_DIR) + kCardFileName, false));
    const std::vector<std::string> lines = data.CardList().Lines();
    std::vector<std::string> withSyntax; // lines holding a blank or a '-'
    for (const std::string& line : lines)
        if (line.find_first_of(" -") != std::string::npos)
            withSyntax.push_back(line);
    ASSERT_FALSE(withSyntax.empty());

    std::mt19937 rng(2701);
    int queries = 0;
    for (int i = 0; i < 3000; ++i) {
        const bool aroundSyntax = i % 4 != 0;
        const std::string& line =
            aroundSyntax ? withSyntax[rng() % withSyntax.size()] : lines[rng() % lines.size()];
        // Character starts, and those of the blanks and minus signs.
        std::vector<std::size_t> starts;
        std::vector<std::size_t> syntax;
        for (std::size_t at = 0; at < line.size(); at += CharLength(line, at)) {
            if (line[at] == ' ' || line[at] == '-')
                syntax.push_back(starts.size());
            starts.push_back(at);
        }
        starts.push_back(line.size());
        // Up to six characters on either side of a blank or a minus, or
        // anywhere in the line.
        const std::size_t middle =
            aroundSyntax ? syntax[rng() % syntax.size()] : rng() % (starts.size() - 1);
        const std::size_t from = middle - std::min<std::size_t>(middle, rng() % 7);
        const std::size_t to = std::min(starts.size() - 1, middle + 1 + rng() % 7);
        const std::string keyword = line.substr(starts[from], starts[to] - starts[from]);
        queries += ReadQuery(keyword).has_value();
        data.SearchCards(keyword);
        std::vector<std::string> expected;
        for (const std::string& card : lines)
            if (test::HoldsByTheKeywordRule(card, keyword))
                expected.push_back(card);
        ASSERT_EQ(data.ResultList().Lines(), expected) << ToUtf8(keyword);
    }
    EXPECT_GT(queries, 500) << "too few of the keywords read as queries to show the guarantee";
}

// Random cards and random queries against the plain reference, with the
// blocks of the pass as small as a line and as large as the whole list, on
// a pool and without.
class RandomQueries {
public:
    explicit RandomQueries(unsigned seed) : rng_(seed) {}

    std::vector<std::string> Cards(std::size_t count)
    {
        std::vector<std::string> cards;
        for (std::size_t i = 0; i < count; ++i) {
            CardFields fields;
            fields.Set(kFieldNo, Pick({"0", "1", "2", "3", "12", "012", "20", "x"}));
            fields.Set(kFieldName, Words(1 + Below(3), " "));
            for (CardField stat : {kFieldHP, kFieldAP, kFieldTP, kFieldMV})
                fields.Set(stat, Stat());
            fields.Set(kFieldCategory, Words(1, ""));
            fields.Set(kFieldDescription, Words(Below(4), Below(2) ? " " : Sjis("　")));
            cards.push_back(fields.Line());
        }
        return cards;
    }

    std::string Query()
    {
        std::string query;
        for (std::size_t t = 0, terms = 1 + Below(4); t < terms; ++t) {
            if (t > 0)
                query += Pick({" ", " ", Sjis("　"), " | ", "|", Sjis("｜")});
            if (Below(4) == 0)
                query += Pick({"-", Sjis("－")});
            switch (Below(6)) {
            case 0:
                query += Pick({"\"", Sjis("“")}) + Words(2, " ") + Pick({"\"", Sjis("”")});
                break;
            case 1:
                query += Pick({"HP", "ap", Sjis("ＴＰ"), "Mv"}) +
                         Pick({"=", "<", ">", "<=", ">=", Sjis("＞＝"), Sjis("≦")}) + Number();
                break;
            case 2:
                query += Pick({"#", "No.", Sjis("＃")}) + Number();
                break;
            default:
                query += Word();
            }
        }
        if (Below(20) == 0) // now and then a broken one
            query += Pick({" |", " \"", " -", " HP>"});
        return query;
    }

private:
    std::string Pick(std::initializer_list<std::string> choices)
    {
        return *(choices.begin() + Below(choices.size()));
    }
    std::size_t Below(std::size_t n)
    {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }

    std::string Word()
    {
        return Pick({"a", "A", "blade", "Blade", Sjis("剣"), Sjis("炎"), Sjis("かぜ"), Sjis("カゼ"),
                     Sjis("ソ"), "\\", "9", "x2", "-", Sjis("ａ")});
    }
    std::string Words(std::size_t count, const std::string& between)
    {
        std::string words;
        for (std::size_t i = 0; i < count; ++i)
            words += (i > 0 ? between : "") + Word();
        return words;
    }
    std::string Number() { return Pick({"0", "1", "2", "3", "12", "254", "300", Sjis("１２")}); }
    std::string Stat()
    {
        return Pick({"", "-", "0", "1", "2", "3", "12", "253", "254", "300", "1200", Sjis("１２"),
                     "12?", "\" 3\""});
    }

    std::mt19937 rng_;
};

TEST(QuerySearchDifferential, RandomQueriesOverRandomCardsAgreeWithThePlainRule)
{
    RandomQueries random(27);
    WorkerPool pool(4);
    std::size_t found = 0;
    std::size_t byQuery = 0;
    for (int round = 0; round < 20; ++round) {
        const std::vector<std::string> cards = random.Cards(150);
        const LineList lines = ToLineList(cards);
        LineSearcher index;
        index.Build(lines);
        CardStats stats;
        stats.Build(lines, round % 2 ? &pool : nullptr);
        for (int q = 0; q < 100; ++q) {
            const std::string keyword = random.Query();
            const std::optional<CardQuery> query = ReadQuery(keyword);
            const std::vector<std::string> expected = test::ReferenceSearch(cards, keyword);
            found += !expected.empty();
            if (!query) {
                continue; // the plain search, held to the rule by its own tests
            }
            byQuery += !expected.empty() && !test::HoldsByTheKeywordRule(expected[0], keyword);
            for (std::size_t block : {std::size_t{0}, std::size_t{1}, std::size_t{700}}) {
                LineList results;
                SearchKeywordOrQuery(keyword, *query, lines, index, stats, results,
                                     q % 2 ? &pool : nullptr, block);
                ASSERT_EQ(results.Lines(), expected) << ToUtf8(keyword) << ", blocks of " << block;
            }
        }
    }
    EXPECT_GT(byQuery, 300u) << "too few queries found cards to compare";
    EXPECT_GT(found, byQuery);
}

} // namespace
} // namespace qnd
