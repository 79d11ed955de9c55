// The query reader and the query search: the input is a keyword. A query it
// reads holds no empty group and no empty word, each word stands in the
// keyword, and written back in the plainest form (each word quoted, groups
// between " | ") it reads as the same query. The search of the keyword over
// a fixed set of cards, in blocks of a line and of the whole list, on a pool
// and without, gives what the plain reference of the rule gives.
#include <carddata/card_numbers.h>
#include <carddata/card_query.h>
#include <carddata/query_search.h>
#include <search/search.h>
#include <search/worker_pool.h>
#include <text/cp932.h>
#include <text/linelist.h>

#include <support/query_reference.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const kNumberNames[] = {"#", "HP", "AP", "TP", "MV"};
const char* const kSigns[] = {"=", "<", ">", "<=", ">="};

std::string WrittenBack(const qnd::CardQuery& query)
{
    std::string out;
    for (const qnd::QueryGroup& group : query.groups) {
        if (!out.empty())
            out += " | ";
        for (const qnd::QueryTerm& term : group) {
            out += term.excluded ? " -" : " ";
            if (term.kind == qnd::QueryTerm::Kind::Text) {
                // A last word ending in a lone lead byte would take the
                // closing quote for its second byte: it stays a word.
                const bool quote = !qnd::EndsInLoneLeadByte(term.text);
                out += quote ? "\"" + term.text + "\"" : term.text;
                continue;
            }
            out += kNumberNames[static_cast<int>(term.number)];
            if (term.number != qnd::QueryNumber::No)
                out += kSigns[static_cast<int>(term.comparison)];
            out += std::to_string(term.value);
        }
    }
    return out;
}

// Card lines in UTF-8, laid out as Shift-JIS once.
const char* const kCards[] = {
    "1,5,,ともり,灯守ミナセ,MT1,8,3,ryg,s,,12,3,2,2,人物,白霧の夜 に灯す。,＋先制",
    "2,4,,,\"RX-9 ハウンド\",MT1,28,3,or,o,o,8,3,0,3,メカ,番犬の改良型。,※錆び（ＨＰ－１）",
    "0,1,1,,霧の小道,MT2,,,,,,,-,?,,アクション,霧が深くなる。",
    "012,3,,,ひかりの剣,MT2,,,,,,300,１５,,1,剣系アイテム,\"Red Dragon \"\"slayer\"\"\"",
    "20,2,2,,ヒカリの盾,MT1,,,,,,1200,0,0,0,防具,red dragon's scale|a-b",
    "#,x,,,\\ソ表,,,,,,,a,b,c,d,,\"\"",
};

struct Cards {
    Cards()
    {
        for (const char* card : kCards) {
            lines.Add(qnd::FromUtf8(card).value());
            plain.emplace_back(lines.Get(lines.Count() - 1));
        }
        searcher.Build(lines);
        stats.Build(lines, nullptr, 2); // a sample that misses most values
    }
    qnd::LineList lines;
    std::vector<std::string> plain;
    qnd::LineSearcher searcher;
    qnd::CardStats stats;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Cards cards;
    static qnd::WorkerPool pool(3); // made once, as the program makes it
    const std::string_view keyword(reinterpret_cast<const char*>(data), size);
    const std::optional<qnd::CardQuery> query = qnd::ReadQuery(keyword);
    if (!query)
        return 0;

    Check(!query->groups.empty());
    for (const qnd::QueryGroup& group : query->groups) {
        Check(!group.empty());
        for (const qnd::QueryTerm& term : group)
            Check(term.kind == qnd::QueryTerm::Kind::Number ||
                  (!term.text.empty() && keyword.find(term.text) != std::string_view::npos));
    }
    Check(qnd::ReadQuery(WrittenBack(*query)) == query);

    const std::vector<std::string> expected = qnd::test::ReferenceSearch(cards.plain, keyword);
    for (std::size_t block : {std::size_t{1}, std::size_t{0}}) {
        for (qnd::WorkerPool* on : {static_cast<qnd::WorkerPool*>(nullptr), &pool}) {
            qnd::LineList results;
            qnd::SearchKeywordOrQuery(keyword, *query, cards.lines, cards.searcher, cards.stats,
                                      results, on, block);
            Check(results.Lines() == expected);
        }
    }
    return 0;
}
