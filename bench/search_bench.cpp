// Keyword search measured against yardsticks over the same card list, loaded
// from a card file through the program's own loader (one block of bytes):
//   floor            one memchr over the card bytes for a byte value that
//                    occurs nowhere in them: the rate at which one core of
//                    this machine reads those bytes at all;
//   threads floor    the same memchr split over as many threads as the
//                    search uses at that size;
//   memmem           one memmem pass over the raw card bytes for the
//                    katakana form, keeping a view of each matching line: no
//                    case folding, no boundary rule;
//   straightforward  every line upper-cased and searched on every call, then
//                    again for the katakana form (up to 100,000 cards).
// Besides the runs it measures a keyword that no card holds on one thread
// against the floor, the load of the card file (read, split and fold)
// against mapping the file and touching its bytes once, the fold on the pool
// and on one thread, the first search after a load against later ones, and
// in a child process of its own the memory held and the peak after an ASCII
// and a hiragana search. It ends with a table of ratios from this one run,
// and each target beside its value, met or not met, with the cores it was
// measured on: run it under taskset to hold it to some (make bench runs it
// on 8 cores and on 2). --skip-memory leaves out the child.
// Keywords that find nothing as they stand and read as queries are measured
// against the slowest of their words searched alone on the same card data;
// a keyword that reads as a query but finds cards as it stands, against the
// plain search of it on a pool of the same size; and the memory the first
// query that compares a stat keeps.

#include "core_list.h"
#include "synthetic_cards.h"

#include <carddata/carddata.h>
#include <search/search.h>
#include <search/search_copy.h>
#include <search/worker_pool.h>
#include <text/cp932.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qnd::bench {
namespace {

struct Keyword {
    const char* label;
    const char* utf8;
};

// clang-format off
const Keyword kKeywords[] = {
    {"common-letter", "e"},
    {"ascii-no-hit", "quartz"},
    {"hiragana-to-katakana", "どらごん"},
    {"kanji", "雷光"},
    {"second-byte", "\\"}, // mostly the second byte of ソ
    {"one-kana", "ん"},
    {"every-card-kana", "せ"}, // the set mark セット of every card
    {"absent-byte", "&"},  // a byte no card holds
};
// clang-format on
// Every keyword kind a target covers: all but the one the byte counts end.
constexpr std::size_t kScanningKinds = 7;
constexpr std::size_t kNoHitKind = 1;
// Sizes the search targets are set for.
const std::size_t kTargetSizes[] = {100000, 1000000};
constexpr std::size_t kLoadSize = 1000000;

const std::size_t kSizes[] = {1000, 10000, 100000, 1000000};
// The line-by-line reading takes seconds a call beyond this.
constexpr std::size_t kLargestStraightforward = 100000;
// Sizes whose memory is measured.
const std::size_t kMemorySizes[] = {100000, 1000000};
// How long a user takes at the least between seeing the cards and typing.
constexpr auto kUserPause = std::chrono::milliseconds(150);

constexpr const char* kMemoryChildFlag = "--memory-child";
constexpr const char* kSkipMemoryFlag = "--skip-memory";

// "on 8 cores (0-7)": where the figures of this run were taken.
std::string OnCores()
{
    return "on " + std::to_string(UsableCores()) + " cores (" + CoreList() + ")";
}

// Card files of every size, written once per run and removed at the end.
SyntheticCardFolders& Files()
{
    static SyntheticCardFolders files("qnd_search_bench_");
    return files;
}

// A card list loaded as the program loads it, with its search copy built,
// searching on as many threads as the program would (threads 0) or on
// threads.
CardData& Cards(std::size_t count, std::size_t threads = 0)
{
    static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<CardData>> cache;
    auto& cards = cache[{count, threads}];
    if (!cards) {
        cards = std::make_unique<CardData>(Files().Dir(count), threads);
        cards->LoadCardList(Files().CardFile(count), false);
        cards->SearchCards("x");
    }
    return *cards;
}

// The card bytes in memory: the lines lie in one block in file order.
std::string_view CardBytes(const LineList& cards)
{
    const std::string_view first = cards.Get(0);
    const std::string_view last = cards.Get(cards.Count() - 1);
    return {first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data())};
}

std::string KeywordBytes(const Keyword& keyword)
{
    return FromUtf8(keyword.utf8).value();
}

void BM_SearchCards(benchmark::State& state, std::size_t size, Keyword keyword, std::size_t threads)
{
    CardData& cards = Cards(size, threads);
    const std::string bytes = KeywordBytes(keyword);
    for (auto _ : state) {
        cards.SearchCards(bytes);
        benchmark::DoNotOptimize(cards.ResultList().Count());
    }
    state.counters["hits"] = static_cast<double>(cards.ResultList().Count());
}

char AbsentByte(std::string_view bytes)
{
    ByteCounts counts{};
    for (unsigned char b : bytes)
        ++counts[b];
    return static_cast<char>(std::find(counts.begin(), counts.end(), 0) - counts.begin());
}

void BM_Floor(benchmark::State& state, std::size_t size)
{
    const std::string_view bytes = CardBytes(Cards(size).CardList());
    const char absent = AbsentByte(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(bytes.data(), absent, bytes.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The threads the search of a list of this size runs on.
std::size_t SearchThreads(std::size_t size)
{
    CardData& cards = Cards(size);
    std::size_t copyBytes = 0; // each line and its '\n'
    for (std::string_view line : cards.CardList())
        copyBytes += line.size() + 1;
    return std::min(SearchRuns(copyBytes, cards.Threads()), cards.Threads());
}

// The floor read by as many threads as the search uses, each over a part of
// the bytes, on a pool made once as the search's is.
void BM_ThreadsFloor(benchmark::State& state, std::size_t size)
{
    const std::string_view bytes = CardBytes(Cards(size).CardList());
    const char absent = AbsentByte(bytes);
    const std::size_t threads = SearchThreads(size);
    WorkerPool pool(threads);
    const std::size_t part = bytes.size() / threads + 1;
    for (auto _ : state)
        pool.Run(threads, [&](std::size_t k) {
            const std::size_t from = std::min(bytes.size(), k * part);
            const std::size_t n = std::min(part, bytes.size() - from);
            benchmark::DoNotOptimize(std::memchr(bytes.data() + from, absent, n));
        });
    state.counters["threads"] = static_cast<double>(threads);
}

// The load as the program does it, into a card data that has loaded the
// file before: read, split, fold, with the copy's buffers kept.
void BM_Load(benchmark::State& state, std::size_t size)
{
    const std::string dir = Files().Dir(size);
    CardData cards(dir);
    cards.LoadCardList(dir + kCardFileName, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(cards.LoadCardList(dir + kCardFileName, false));
}

// The least a load can cost: the file mapped and each of its bytes read once.
void BM_MapAndTouch(benchmark::State& state, std::size_t size)
{
    const std::string path = Files().CardFile(size);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            state.SkipWithError("cannot open the card file");
            break;
        }
        const auto length = static_cast<std::size_t>(info.st_size);
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        ::close(fd);
        if (map == MAP_FAILED) {
            state.SkipWithError("cannot map the card file");
            break;
        }
        benchmark::DoNotOptimize(std::memchr(map, '&', length));
        ::munmap(map, length);
    }
}

void BM_Memmem(benchmark::State& state, std::size_t size, Keyword keyword)
{
    const LineList& cards = Cards(size).CardList();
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
        while (const void* hit =
                   memmem(raw.data() + from, raw.size() - from, needle.data(), needle.size())) {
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
    const LineList& cards = Cards(size).CardList();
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

// The folded copy with its bits and counts, into buffers kept from the last
// fold: on the pool the program uses (oneThread false), or on one thread;
// the fastest way this processor folds, or the plain way for comparison.
void BM_CopyBuild(benchmark::State& state, std::size_t size, bool oneThread, FoldPath path)
{
    const LineList& cards = Cards(size).CardList();
    const std::vector<std::string_view> lines(cards.begin(), cards.end());
    WorkerPool pool(oneThread ? 1 : 0);
    SearchCopy copy;
    FoldIntoSearchCopy(lines, copy, &pool, 0, path);
    for (auto _ : state) {
        FoldIntoSearchCopy(lines, copy, &pool, 0, path);
        benchmark::DoNotOptimize(copy.Size());
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * CardBytes(cards).size()));
    state.counters["threads"] = static_cast<double>(pool.Threads());
}

// The first search after a load, right after it and after a user's pause:
// the load makes the copy, so neither should wait. The later search is
// BM_SearchCards.
void BM_FirstSearch(benchmark::State& state, std::size_t size, Keyword keyword, bool pause)
{
    const std::string dir = Files().Dir(size);
    const std::string bytes = KeywordBytes(keyword);
    CardData cards(dir);
    for (auto _ : state) {
        state.PauseTiming();
        cards.LoadCardList(dir + kCardFileName, false);
        if (pause)
            std::this_thread::sleep_for(kUserPause);
        state.ResumeTiming();
        cards.SearchCards(bytes);
        benchmark::DoNotOptimize(cards.ResultList().Count());
    }
}

std::string Name(const char* method, std::size_t size, const Keyword& keyword)
{
    return std::string(method) + "/" + std::to_string(size) + "/" + keyword.label;
}
std::string Name(const char* method, std::size_t size)
{
    return std::string(method) + "/" + std::to_string(size);
}

// Keeps the measured time (in the runs' unit, microseconds) of every run by name, beside the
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

// Queries, each with the words it holds. Two blanks stand together in no
// card and neither '|' nor '-' in any, so no query is found as it stands.
struct Query {
    const char* label;
    const char* utf8;
    std::vector<const char*> words;
};
const Query kQueries[] = {
    {"two-ascii-words", "Blade  Storm", {"Blade", "Storm"}},
    {"rare-and-hiragana", "雷光  ひかり", {"雷光", "ひかり"}},
    {"hiragana-and-kanji", "どらごん  火炎", {"どらごん", "火炎"}},
    {"either", "Blade | Storm", {"Blade", "Storm"}},
    {"excluded", "Blade -Storm", {"Blade", "Storm"}},
    {"stat-and-word", "HP>=500  Blade", {"Blade"}},
    {"two-letters", "e  a", {"e", "a"}},
};
const std::size_t kQuerySizes[] = {100000, 1000000};
// A query and its words are compared by the medians of this many runs each,
// so that a burst of other work on the machine does not decide the ratio.
constexpr int kQueryRepetitions = 5;
// The query of the memory child, which compares a stat.
constexpr const char* kStatQuery = "HP>=500  Blade";
constexpr std::size_t kQueryTargetSize = 1000000;
// Reads as a query, and a blank after a letter stands in most cards.
const Keyword kFoundQueryKeyword = {"found-as-it-stands", "e "};

void BM_Query(benchmark::State& state, std::size_t size, const Query& query)
{
    CardData& cards = Cards(size);
    const std::string bytes = FromUtf8(query.utf8).value();
    for (auto _ : state) {
        cards.SearchCards(bytes);
        benchmark::DoNotOptimize(cards.ResultList().Count());
    }
    state.counters["hits"] = static_cast<double>(cards.ResultList().Count());
}

// The plain search of the card data's lines by an index and a pool of their
// own, as the card data runs it for a keyword that cannot read as a query.
void BM_PlainSearch(benchmark::State& state, std::size_t size, Keyword keyword)
{
    const LineList& lines = Cards(size).CardList();
    const std::string bytes = KeywordBytes(keyword);
    WorkerPool pool;
    LineSearcher index;
    index.Build(lines, &pool);
    LineList results;
    for (auto _ : state) {
        index.Search(lines, bytes, results, &pool);
        benchmark::DoNotOptimize(results.Count());
    }
    state.counters["hits"] = static_cast<double>(results.Count());
}

// The first-search pairs: hiragana and an ASCII keyword.
const std::size_t kFirstSearchSizes[] = {100000, 1000000};
const Keyword kFirstSearchKeywords[] = {kKeywords[0], kKeywords[2]};

void RegisterQueries()
{
    std::set<std::string> words; // a word that two queries hold is measured once
    for (std::size_t size : kQuerySizes) {
        for (const Query& query : kQueries) {
            benchmark::RegisterBenchmark(
                ("Query/" + std::to_string(size) + "/" + query.label).c_str(), BM_Query, size,
                query)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(kQueryRepetitions);
            for (const char* word : query.words) {
                const std::string name = Name("SearchCards", size, {word, word});
                if (!words.insert(name).second)
                    continue;
                benchmark::RegisterBenchmark(name.c_str(), BM_SearchCards, size,
                                             Keyword{word, word}, 0)
                    ->Unit(benchmark::kMicrosecond)
                    ->Repetitions(kQueryRepetitions);
            }
        }
        benchmark::RegisterBenchmark(Name("SearchCards", size, kFoundQueryKeyword).c_str(),
                                     BM_SearchCards, size, kFoundQueryKeyword, 0)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kQueryRepetitions);
        benchmark::RegisterBenchmark(Name("PlainSearch", size, kFoundQueryKeyword).c_str(),
                                     BM_PlainSearch, size, kFoundQueryKeyword)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kQueryRepetitions);
    }
}

void RegisterAll()
{
    RegisterQueries();
    for (std::size_t size : kSizes) {
        benchmark::RegisterBenchmark(Name("Floor", size).c_str(), BM_Floor, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(Name("ThreadsFloor", size).c_str(), BM_ThreadsFloor, size)
            ->Unit(benchmark::kMicrosecond);
        for (const Keyword& keyword : kKeywords) {
            benchmark::RegisterBenchmark(Name("SearchCards", size, keyword).c_str(), BM_SearchCards,
                                         size, keyword, 0)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(Name("Memmem", size, keyword).c_str(), BM_Memmem, size,
                                         keyword)
                ->Unit(benchmark::kMicrosecond);
            if (size <= kLargestStraightforward)
                benchmark::RegisterBenchmark(Name("Straightforward", size, keyword).c_str(),
                                             BM_Straightforward, size, keyword)
                    ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(Name("CopyBuild", size).c_str(), BM_CopyBuild, size, false,
                                     FoldPath::Fastest)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(Name("CopyBuildOneThread", size).c_str(), BM_CopyBuild, size,
                                     true, FoldPath::Fastest)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(Name("CopyBuildOneThreadPlain", size).c_str(), BM_CopyBuild,
                                     size, true, FoldPath::Plain)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(
        Name("SearchCardsOneThread", kLoadSize, kKeywords[kNoHitKind]).c_str(), BM_SearchCards,
        kLoadSize, kKeywords[kNoHitKind], 1)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("Load", kLoadSize).c_str(), BM_Load, kLoadSize)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("MapAndTouch", kLoadSize).c_str(), BM_MapAndTouch, kLoadSize)
        ->Unit(benchmark::kMicrosecond);
    for (std::size_t size : kFirstSearchSizes)
        for (const Keyword& keyword : kFirstSearchKeywords) {
            benchmark::RegisterBenchmark(Name("FirstSearchRightAfterLoad", size, keyword).c_str(),
                                         BM_FirstSearch, size, keyword, false)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(10);
            benchmark::RegisterBenchmark(Name("FirstSearchAfterPause", size, keyword).c_str(),
                                         BM_FirstSearch, size, keyword, true)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(10);
        }
}

// One line of the targets' table: the value beside its limit, met or not.
void PrintTarget(const std::string& what, double value, double limit)
{
    std::printf("  %-72s %8.2f  <= %-5.2f %s\n", what.c_str(), value, limit,
                value <= 0       ? "not measured"
                : value <= limit ? "met"
                                 : "NOT MET");
}

void PrintSearchRatios(const RecordingReporter& reporter)
{
    std::printf("\n%-8s %-22s %11s %11s %11s %11s %13s %13s %15s\n", "cards", "keyword",
                "search ms", "floor ms", "memmem ms", "plain ms", "search/floor", "memmem/search",
                "plain/search");
    for (std::size_t size : kSizes) {
        const double floor = reporter.Time(Name("Floor", size));
        for (const Keyword& keyword : kKeywords) {
            const double search = reporter.Time(Name("SearchCards", size, keyword));
            const double memmem = reporter.Time(Name("Memmem", size, keyword));
            const double plain = reporter.Time(Name("Straightforward", size, keyword));
            if (search <= 0 || floor <= 0)
                continue; // filtered out of this run
            std::printf("%-8zu %-22s %11.3f %11.3f %11.3f %11.3f %13.2f %13.2f %15.1f\n", size,
                        keyword.label, search / 1e3, floor / 1e3, memmem / 1e3, plain / 1e3,
                        search / floor, memmem / search, plain > 0 ? plain / search : 0.0);
        }
        const double build = reporter.Time(Name("CopyBuild", size));
        const double oneThread = reporter.Time(Name("CopyBuildOneThread", size));
        const double plain = reporter.Time(Name("CopyBuildOneThreadPlain", size));
        if (build > 0 && oneThread > 0 && plain > 0)
            std::printf("%-8zu %-22s %11.2f ms on the pool, %.2f ms on one thread (%.2fx), "
                        "%.2f ms the plain way on one thread (%.2fx)\n",
                        size, "copy build", build / 1e3, oneThread / 1e3, oneThread / build,
                        plain / 1e3, plain / oneThread);
    }
}

// The limits of SearchCards / one-core floor by the cores of the run and
// the size of the list; none for other pairs.
double SearchLimit(std::size_t cores, std::size_t size)
{
    if (cores >= 8)
        return size >= 1000000 ? 1.0 : 2.0;
    if (cores == 2 && size >= 1000000)
        return 3.4;
    return 0;
}

void PrintTargets(const RecordingReporter& reporter)
{
    const std::string on = OnCores();
    std::printf("\ntargets (ratios of this run, %s; the search on a pool of %zu threads)\n",
                on.c_str(), std::min(UsableCores(), WorkerPool::kMostThreads));
    for (std::size_t size : kTargetSizes) {
        const double floor = reporter.Time(Name("Floor", size));
        const double limit = SearchLimit(UsableCores(), size);
        for (std::size_t k = 0; k < kScanningKinds; ++k) {
            const Keyword& keyword = kKeywords[k];
            const double search = reporter.Time(Name("SearchCards", size, keyword));
            const std::string at = std::to_string(size) + " cards, " + keyword.label;
            if (limit > 0)
                PrintTarget("SearchCards / one-core floor, " + at, floor > 0 ? search / floor : 0,
                            limit);
            else if (search > 0 && floor > 0)
                std::printf("  SearchCards / one-core floor, %s: %.2f (no target %s)\n", at.c_str(),
                            search / floor, on.c_str());
        }
    }
    const Keyword& none = kKeywords[kNoHitKind];
    const double oneThread = reporter.Time(Name("SearchCardsOneThread", kLoadSize, none));
    const double floor = reporter.Time(Name("Floor", kLoadSize));
    PrintTarget("SearchCards on one thread / floor, " + std::to_string(kLoadSize) + " cards, " +
                    none.label,
                floor > 0 ? oneThread / floor : 0, 1.2);
    for (std::size_t size : kFirstSearchSizes)
        for (const Keyword& keyword : kFirstSearchKeywords) {
            const double later = reporter.Time(Name("SearchCards", size, keyword));
            const std::string at = std::to_string(size) + " cards, " + keyword.label;
            const double right = reporter.Time(Name("FirstSearchRightAfterLoad", size, keyword));
            const double paused = reporter.Time(Name("FirstSearchAfterPause", size, keyword));
            PrintTarget("first search right after the load / later one, " + at,
                        later > 0 ? right / later : 0, 1.2);
            PrintTarget("first search " + std::to_string(kUserPause.count()) +
                            " ms after the load / later one, " + at,
                        later > 0 ? paused / later : 0, 1.2);
        }
    const double load = reporter.Time(Name("Load", kLoadSize));
    const double mapTouch = reporter.Time(Name("MapAndTouch", kLoadSize));
    std::printf("  load at %zu cards %.1f ms, map and touch %.1f ms\n", kLoadSize, load / 1e3,
                mapTouch / 1e3);
    PrintTarget("LoadCardList (read, split, fold) / map and touch, " + std::to_string(kLoadSize) +
                    " cards",
                mapTouch > 0 ? load / mapTouch : 0, 2.0);
}

// The resident memory (VmRSS) and its peak (VmHWM) so far, in kilobytes.
void PrintResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    double rss = 0;
    double peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::atof(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::atof(line.c_str() + 6);
    }
    std::printf("%.0f %.0f\n", rss, peak);
}

// The bytes the allocator has handed out and not had back.
double AllocatedKilobytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1024;
}

// The child: prints its resident memory and peak on an empty start (with
// its pool), after loading the card file and searching an ASCII and a
// hiragana keyword, and once more after reloading it while the results
// still hold the old lines, as the ONLINE lamp does, and a search. Last it
// prints the memory in use before and after a first query that compares a
// stat, each after the same ASCII search.
int MemoryChild(const char* dir)
{
    CardData cards(dir);
    PrintResidentKilobytes();
    if (!cards.LoadCardList(std::string(dir) + kCardFileName, false))
        return 1;
    cards.SearchCards("e");
    cards.SearchCards(FromUtf8("どらごん").value());
    PrintResidentKilobytes();
    if (!cards.LoadCardList(std::string(dir) + kCardFileName, false))
        return 1;
    cards.SearchCards("e");
    PrintResidentKilobytes();
    std::printf("%.1f\n", AllocatedKilobytes());
    cards.SearchCards(FromUtf8(kStatQuery).value());
    cards.SearchCards("e");
    std::printf("%.1f\n", AllocatedKilobytes());
    return 0;
}

struct ChildMemory {
    double emptyRss = 0; // kilobytes; all 0 when the child failed
    double heldRss = 0;
    double peak = 0;
    double reloadPeak = 0;
    double inUseBeforeQuery = 0;
    double inUseAfterQuery = 0;
};

ChildMemory ChildKilobytes(const std::string& dir)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char self[] = "/proc/self/exe";
    std::string flag = kMemoryChildFlag;
    std::string dirArg = dir;
    char* argv[] = {self, flag.data(), dirArg.data(), nullptr};
    pid_t child = 0;
    const bool spawned = ::posix_spawn(&child, self, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buffer[256] = {};
    const ssize_t got = spawned ? ::read(out[0], buffer, sizeof buffer - 1) : -1;
    ::close(out[0]);
    int status = 0;
    if (!spawned || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || got <= 0)
        return {};
    ChildMemory memory; // three lines "<rss> <peak>", then two of memory in use
    double emptyPeak = 0;
    double reloadRss = 0;
    if (std::sscanf(buffer, "%lf %lf %lf %lf %lf %lf %lf %lf", &memory.emptyRss, &emptyPeak,
                    &memory.heldRss, &memory.peak, &reloadRss, &memory.reloadPeak,
                    &memory.inUseBeforeQuery, &memory.inUseAfterQuery) != 8)
        return {};
    return memory;
}

void PrintQueries(const RecordingReporter& reporter)
{
    std::printf("\n%-8s %-22s %11s %22s %8s\n", "cards", "query", "query ms",
                "slowest word alone ms", "ratio");
    for (std::size_t size : kQuerySizes)
        for (const Query& query : kQueries) {
            const double time = reporter.Time("Query/" + std::to_string(size) + "/" + query.label);
            double slowest = 0;
            for (const char* word : query.words)
                slowest = std::max(slowest, reporter.Time(Name("SearchCards", size, {word, word})));
            if (time <= 0 || slowest <= 0)
                continue; // filtered out of this run
            std::printf("%-8zu %-22s %11.3f %22.3f %8.2f\n", size, query.label, time / 1e3,
                        slowest / 1e3, time / slowest);
        }
    std::printf("\nquery targets (ratios of this run)\n");
    for (const Query& query : kQueries) {
        const std::size_t size = kQueryTargetSize;
        const double time = reporter.Time("Query/" + std::to_string(size) + "/" + query.label);
        double slowest = 0;
        for (const char* word : query.words)
            slowest = std::max(slowest, reporter.Time(Name("SearchCards", size, {word, word})));
        PrintTarget("query / slowest of its words alone, " + std::to_string(size) + " cards, " +
                        query.label,
                    time > 0 && slowest > 0 ? time / slowest : 0, 1.5);
    }
    for (std::size_t size : kQuerySizes) {
        const double asQuery = reporter.Time(Name("SearchCards", size, kFoundQueryKeyword));
        const double plain = reporter.Time(Name("PlainSearch", size, kFoundQueryKeyword));
        PrintTarget("keyword read as a query, found as it stands / its plain search, " +
                        std::to_string(size) + " cards",
                    asQuery > 0 && plain > 0 ? asQuery / plain : 0, 1.1);
    }
}

void PrintMemory()
{
    std::printf("\nmemory (a child process for each size)\n");
    std::vector<double> kept; // bytes, for each of kMemorySizes
    for (std::size_t size : kMemorySizes) {
        const std::string dir = Files().Dir(size);
        const double fileKb =
            static_cast<double>(std::filesystem::file_size(dir + kCardFileName)) / 1024;
        const ChildMemory memory = ChildKilobytes(dir);
        std::printf("  %zu cards, card file %.1f MB: empty start %.1f MB; after an ASCII and a "
                    "hiragana search %.1f MB held, peak %.1f MB; peak after a reload and a search "
                    "%.1f MB (%.2fx the file)\n",
                    size, fileKb / 1024, memory.emptyRss / 1024, memory.heldRss / 1024,
                    memory.peak / 1024, memory.reloadPeak / 1024, memory.reloadPeak / fileKb);
        if (size == 1000000) {
            PrintTarget("memory held / card file, 1000000 cards", memory.heldRss / fileKb, 2.5);
            PrintTarget("peak memory above an empty start / card file, 1000000 cards",
                        (memory.peak - memory.emptyRss) / fileKb, 2.5);
        }
        const double keptBytes = (memory.inUseAfterQuery - memory.inUseBeforeQuery) * 1024;
        std::printf("  memory kept by the first query comparing a stat at %zu cards: %.1f kB, "
                    "%.2f bytes a card\n",
                    size, keptBytes / 1024, keptBytes / static_cast<double>(size));
        kept.push_back(memory.inUseAfterQuery > 0 ? keptBytes : 0);
    }
    // Between the two sizes, so that the tables of a fixed size do not count.
    const double cards = static_cast<double>(kMemorySizes[1] - kMemorySizes[0]);
    PrintTarget("bytes kept by the first query comparing a stat, for each card more",
                kept[0] > 0 && kept[1] > 0 ? (kept[1] - kept[0]) / cards : 0, 4.0);
}

} // namespace
} // namespace qnd::bench

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == qnd::bench::kMemoryChildFlag)
        return qnd::bench::MemoryChild(argv[2]);
    bool memory = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == qnd::bench::kSkipMemoryFlag) {
            memory = false;
            std::copy(argv + i + 1, argv + argc + 1, argv + i); // argv[argc] is null
            --argc;
            break;
        }
    qnd::bench::RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    qnd::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    qnd::bench::PrintSearchRatios(reporter);
    qnd::bench::PrintTargets(reporter);
    qnd::bench::PrintQueries(reporter);
    if (memory)
        qnd::bench::PrintMemory();
    benchmark::Shutdown();
    return 0;
}
