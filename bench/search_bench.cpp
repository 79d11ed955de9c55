// Keyword search measured against two yardsticks over the same lines:
//   floor            one memmem pass over the raw card bytes, keeping a view
//                    of each matching line: no case folding, no boundary
//                    rule;
//   straightforward  every line upper-cased and searched on every call, then
//                    again for the katakana form.
// After the runs it prints, per size and keyword, SearchCards / floor and
// straightforward / SearchCards.

#include "synthetic_cards.h"

#include <carddata/cp932.h>
#include <carddata/search.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qnd::bench {
namespace {

struct Keyword {
    const char* label;
    const char* utf8;
};

const Keyword kKeywords[] = {
    {"common-letter", "e"},
    {"ascii-no-hit", "quartz"},
    {"hiragana-to-katakana", "どらごん"},
    {"kanji", "雷光"},
    {"second-byte", "\\"}, // mostly the second byte of ソ
};

const std::size_t kSizes[] = {1000, 10000, 100000};

const LineList& Cards(std::size_t count)
{
    static std::map<std::size_t, std::unique_ptr<LineList>> cache;
    auto& cards = cache[count];
    if (!cards)
        cards = std::make_unique<LineList>(MakeSyntheticCards(count));
    return *cards;
}

std::string KeywordBytes(const Keyword& keyword) { return FromUtf8(keyword.utf8).value(); }

void BM_SearchCards(benchmark::State& state, std::size_t size, Keyword keyword)
{
    const LineList& cards = Cards(size);
    const std::string bytes = KeywordBytes(keyword);
    SearchIndex index;
    LineList results;
    index.Search(cards, bytes, results); // builds the index; measured apart
    for (auto _ : state) {
        index.Search(cards, bytes, results);
        benchmark::DoNotOptimize(results.Count());
    }
    state.counters["hits"] = static_cast<double>(results.Count());
}

void BM_Floor(benchmark::State& state, std::size_t size, Keyword keyword)
{
    const LineList& cards = Cards(size);
    const std::string needle = ToKatakana(KeywordBytes(keyword));
    std::string raw;
    std::vector<std::size_t> starts;
    for (std::string_view line : cards) {
        starts.push_back(raw.size());
        raw += line;
        raw += '\n';
    }
    starts.push_back(raw.size());
    // Views of the lines, as SearchCards keeps them, in a vector that keeps
    // its capacity between runs as the result list does.
    std::vector<std::string_view> results;
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        std::size_t from = 0;
        while (const void* hit = memmem(raw.data() + from, raw.size() - from, needle.data(), needle.size())) {
            auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - raw.data());
            auto next = std::upper_bound(starts.begin(), starts.end(), at);
            auto line = static_cast<std::size_t>(next - starts.begin()) - 1;
            std::string_view bytes(raw.data() + starts[line], starts[line + 1] - starts[line] - 1);
            if (count < results.size())
                results[count] = bytes;
            else
                results.push_back(bytes);
            ++count;
            from = *next;
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["hits"] = static_cast<double>(count);
}

void BM_Straightforward(benchmark::State& state, std::size_t size, Keyword keyword)
{
    const LineList& cards = Cards(size);
    const std::string bytes = KeywordBytes(keyword);
    LineList results;
    for (auto _ : state) {
        results.Clear();
        for (std::string_view line : cards)
            if (ContainsIgnoringCase(line, bytes) || ContainsIgnoringCase(line, ToKatakana(bytes)))
                results.Add(std::string(line));
        benchmark::DoNotOptimize(results.Count());
    }
    state.counters["hits"] = static_cast<double>(results.Count());
}

// The first search after a load builds the upper-cased copy; the first
// hiragana keyword also builds the copy with kana folded. Keywords that hit
// nothing, so that the figures are the builds alone.
void BM_IndexBuild(benchmark::State& state, std::size_t size, const char* keywordUtf8)
{
    const LineList& cards = Cards(size);
    const std::string bytes = FromUtf8(keywordUtf8).value();
    LineList results;
    for (auto _ : state) {
        SearchIndex index;
        index.Search(cards, bytes, results);
        benchmark::DoNotOptimize(results.Count());
    }
}

std::string Name(const char* method, std::size_t size, const Keyword& keyword)
{
    return std::string(method) + "/" + std::to_string(size) + "/" + keyword.label;
}

// Keeps the measured time (microseconds) of every run by name, beside the
// usual console output.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                nanoseconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const
    {
        auto it = nanoseconds_.find(name);
        return it == nanoseconds_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> nanoseconds_;
};

void RegisterAll()
{
    for (std::size_t size : kSizes) {
        for (const Keyword& keyword : kKeywords) {
            benchmark::RegisterBenchmark(Name("SearchCards", size, keyword).c_str(), BM_SearchCards, size, keyword)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(Name("Floor", size, keyword).c_str(), BM_Floor, size, keyword)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(Name("Straightforward", size, keyword).c_str(), BM_Straightforward,
                                         size, keyword)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("IndexBuild/" + std::to_string(size)).c_str(), BM_IndexBuild, size, "quartz")
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("IndexBuildWithKanaFold/" + std::to_string(size)).c_str(), BM_IndexBuild, size,
                                     "くぉーつ")
            ->Unit(benchmark::kMicrosecond);
    }
}

void PrintRatios(const RecordingReporter& reporter)
{
    std::printf("\n%-8s %-22s %12s %12s %12s %14s %18s\n", "cards", "keyword", "search us", "floor us",
                "plain us", "search/floor", "plain/search");
    for (std::size_t size : kSizes) {
        for (const Keyword& keyword : kKeywords) {
            double search = reporter.Time(Name("SearchCards", size, keyword));
            double floor = reporter.Time(Name("Floor", size, keyword));
            double plain = reporter.Time(Name("Straightforward", size, keyword));
            if (search <= 0 || floor <= 0 || plain <= 0)
                continue; // filtered out of this run
            std::printf("%-8zu %-22s %12.1f %12.1f %12.1f %14.2f %18.1f\n", size, keyword.label, search, floor,
                        plain, search / floor, plain / search);
        }
    }
    std::printf("targets at 100000 cards: search/floor <= 2.0, plain/search >= 10\n");
}

} // namespace
} // namespace qnd::bench

int main(int argc, char** argv)
{
    qnd::bench::RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    qnd::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    qnd::bench::PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
