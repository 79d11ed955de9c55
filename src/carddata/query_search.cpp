#include <carddata/query_search.h>

#include <search/search_copy.h>
#include <search/worker_pool.h>
#include <text/cp932.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>
#include <numeric>
#include <utility>

namespace qnd {
namespace {

// A block stays in the cache of the core that scans it while all of the
// query's words are looked for in it.
constexpr std::size_t kBytesPerBlock = 256 * 1024;
// Lines still in question are scanned as one run from the first to the last
// when at least one line in this many between them is; otherwise each line,
// or each stretch of neighbours, on its own.
constexpr std::size_t kDenseShare = 8;

// How often the rarest byte of a word stands in the copy, in the form the
// copy holds: few means few lines to look at after it.
std::size_t Rarity(const QueryTerm& word, const ByteCounts& counts)
{
    std::string folded = ToKatakana(word.text);
    UpperCaseInPlace(folded);
    std::size_t rarest = std::numeric_limits<std::size_t>::max();
    for (unsigned char b : folded)
        rarest = std::min(rarest, counts[b]);
    return rarest;
}

// The stat a number term other than a card number compares.
CardStat StatOf(QueryNumber number)
{
    switch (number) {
    case QueryNumber::HP:
        return CardStat::HP;
    case QueryNumber::AP:
        return CardStat::AP;
    case QueryNumber::TP:
        return CardStat::TP;
    case QueryNumber::MV:
    case QueryNumber::No: // no stat: Plan never asks
        break;
    }
    return CardStat::MV;
}

// A number term, with its test made ready when it compares a stat.
struct NumberTerm {
    const QueryTerm* term;
    CardStats::Test stat;
};

// Keeps the cards that hold the word (hold) or that do not. found is scratch.
void Narrow(const LineSearcher& index, const LineList& lines, std::string_view word, bool hold,
            std::vector<std::size_t>& cards, std::vector<std::size_t>& found)
{
    if (cards.empty())
        return;
    found.clear();
    const std::size_t span = cards.back() - cards.front() + 1;
    if (cards.size() * kDenseShare >= span)
        index.FindLines(lines, word, cards.front(), cards.back() + 1, found);
    else
        index.FindAmong(lines, word, cards, found);
    std::vector<std::size_t> kept;
    if (hold)
        std::set_intersection(cards.begin(), cards.end(), found.begin(), found.end(),
                              std::back_inserter(kept));
    else
        std::set_difference(cards.begin(), cards.end(), found.begin(), found.end(),
                            std::back_inserter(kept));
    cards.swap(kept);
}

// One group's terms in the order they are tried.
struct PlannedGroup {
    std::vector<const QueryTerm*> words;    // to hold, the rarest first
    std::vector<NumberTerm> numbers;        // held or excluded
    std::vector<const QueryTerm*> excluded; // words not to hold
};

PlannedGroup Plan(const QueryGroup& group, const ByteCounts& counts, const CardStats& stats)
{
    PlannedGroup plan;
    for (const QueryTerm& term : group) {
        if (term.kind == QueryTerm::Kind::Text)
            (term.excluded ? plan.excluded : plan.words).push_back(&term);
        else if (term.number == QueryNumber::No)
            plan.numbers.push_back({&term, {}});
        else
            plan.numbers.push_back(
                {&term, stats.MakeTest(StatOf(term.number), term.comparison, term.value)});
    }
    std::vector<std::pair<std::size_t, const QueryTerm*>> byRarity;
    for (const QueryTerm* word : plan.words)
        byRarity.emplace_back(Rarity(*word, counts), word);
    std::stable_sort(byRarity.begin(), byRarity.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t w = 0; w < byRarity.size(); ++w)
        plan.words[w] = byRarity[w].second;
    return plan;
}

// The query's cards among the lines of one block.
class BlockQuery {
public:
    BlockQuery(const CardQuery& query, const LineList& lines, const LineSearcher& index,
               const CardStats& stats)
        : lines_(lines)
        , index_(index)
        , stats_(stats)
    {
        const SearchCopy& copy = index.Copy();
        std::size_t rarest = std::numeric_limits<std::size_t>::max();
        for (const QueryGroup& group : query.groups) {
            plans_.push_back(Plan(group, copy.counts, stats));
            for (const QueryTerm& term : group) {
                if (term.kind != QueryTerm::Kind::Text)
                    continue;
                const std::size_t rarity = Rarity(term, copy.counts);
                if (rarity < rarest) {
                    rarest = rarity;
                    firstWord_ = &term;
                }
            }
        }
        // A word in many lines leaves the keyword as many lines to be looked
        // for in as a scan of the block would: it is scanned for itself.
        if (rarest * kDenseShare >= copy.LineCount())
            firstWord_ = nullptr;
    }

    // The rarest of all the query's words, held or not, when few lines hold
    // it, or none. Every word stands in the keyword, so only a line that
    // holds it can hold the keyword as it stands.
    const QueryTerm* FirstWord() const { return firstWord_; }

    // The cards of [first, last) that one group holds, in order, into hits;
    // firstWordLines are the lines of the block that hold FirstWord(), when
    // there is one.
    void Run(std::size_t first, std::size_t last, const std::vector<std::size_t>& firstWordLines,
             std::vector<std::size_t>& hits) const
    {
        std::vector<std::size_t> group;
        std::vector<std::size_t> merged;
        for (const PlannedGroup& plan : plans_) {
            Group(plan, first, last, firstWordLines, group);
            merged.clear();
            std::set_union(hits.begin(), hits.end(), group.begin(), group.end(),
                           std::back_inserter(merged));
            hits.swap(merged);
        }
    }

private:
    void Group(const PlannedGroup& plan, std::size_t first, std::size_t last,
               const std::vector<std::size_t>& firstWordLines,
               std::vector<std::size_t>& cards) const
    {
        cards.clear();
        if (!plan.words.empty() && plan.words.front() == firstWord_) {
            cards = firstWordLines;
        } else if (!plan.words.empty()) {
            index_.FindLines(lines_, plan.words.front()->text, first, last, cards);
        } else {
            cards.resize(last - first);
            std::iota(cards.begin(), cards.end(), first);
        }
        for (const NumberTerm& number : plan.numbers)
            std::erase_if(cards, [&](std::size_t card) {
                return NumberHolds(number, card) == number.term->excluded;
            });
        std::vector<std::size_t> found;
        for (std::size_t w = 1; w < plan.words.size(); ++w)
            Narrow(index_, lines_, plan.words[w]->text, true, cards, found);
        for (const QueryTerm* word : plan.excluded)
            Narrow(index_, lines_, word->text, false, cards, found);
    }

    bool NumberHolds(const NumberTerm& number, std::size_t card) const
    {
        const QueryTerm& term = *number.term;
        if (term.number != QueryNumber::No)
            return stats_.Holds(lines_, card, number.stat);
        const std::optional<std::uint64_t> value = CardNumberOf(lines_.Get(card));
        return value && Compare(*value, term.comparison, term.value);
    }

    const LineList& lines_;
    const LineSearcher& index_;
    const CardStats& stats_;
    std::vector<PlannedGroup> plans_;
    const QueryTerm* firstWord_ = nullptr;
};

void Collect(const LineList& lines, const std::vector<std::vector<std::size_t>>& parts,
             LineList& results)
{
    std::size_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    results.Reserve(total);
    for (const auto& part : parts)
        for (std::size_t line : part)
            results.AddLineOf(lines, line);
}

} // namespace

bool UsesStats(const CardQuery& query)
{
    for (const QueryGroup& group : query.groups)
        for (const QueryTerm& term : group)
            if (term.kind == QueryTerm::Kind::Number && term.number != QueryNumber::No)
                return true;
    return false;
}

void SearchKeywordOrQuery(std::string_view keyword, const CardQuery& query, const LineList& lines,
                          const LineSearcher& index, const CardStats& stats, LineList& results,
                          WorkerPool* pool, std::size_t bytesPerBlock)
{
    results.StartSharing(lines);
    if (keyword.empty() || lines.Empty())
        return;
    const SearchCopy& copy = index.Copy();
    if (bytesPerBlock == 0)
        bytesPerBlock = kBytesPerBlock;
    const std::vector<LineRun> blocks =
        SplitIntoRuns(copy.starts, std::max<std::size_t>(1, copy.Size() / bytesPerBlock));
    const BlockQuery queryOfBlock(query, lines, index, stats);
    std::vector<std::vector<std::size_t>> keywordHits(blocks.size());
    std::vector<std::vector<std::size_t>> queryHits(blocks.size());
    std::atomic<bool> keywordFound = false;
    const QueryTerm* firstWord = queryOfBlock.FirstWord();
    const auto block = [&](std::size_t k) {
        const LineRun& b = blocks[k];
        std::vector<std::size_t> firstWordLines;
        if (firstWord != nullptr) {
            index.FindLines(lines, firstWord->text, b.first, b.last, firstWordLines);
            keywordHits[k] = firstWordLines;
            std::vector<std::size_t> scratch;
            Narrow(index, lines, keyword, true, keywordHits[k], scratch);
        } else {
            index.FindLines(lines, keyword, b.first, b.last, keywordHits[k]);
        }
        if (!keywordHits[k].empty())
            keywordFound.store(true, std::memory_order_relaxed);
        if (keywordFound.load(std::memory_order_relaxed))
            return;
        queryOfBlock.Run(b.first, b.last, firstWordLines, queryHits[k]);
    };
    if (pool != nullptr && blocks.size() > 1)
        pool->Run(blocks.size(), block);
    else
        for (std::size_t k = 0; k < blocks.size(); ++k)
            block(k);
    Collect(lines, keywordFound ? keywordHits : queryHits, results);
}

} // namespace qnd
