// The main window's costs that a user feels, on Qt's offscreen platform:
//   keystroke   one change of the keyword box, which searches, refills the
//               grid and draws the first card, timed in turn with the search
//               alone on the window's own card data and the same keyword, at
//               1,000 to 1,000,000 cards;
//   grid refill the grid reset and refilled with 1,000 and with 100,000
//               rows, which must cost the same;
//   start-up    the program started up to the first paint of its window,
//               over 100,000 cards against no cards: a child process of this
//               benchmark creates the application and the window, shows it
//               and ends after the first paint; and, apart, the window alone
//               created and shown inside this process, where Qt is up already;
//   first keystroke
//               the first keystroke after a load at 100,000 and 1,000,000
//               cards, right after it and after a user's pause: after the
//               ONLINE lamp's reload against a later keystroke, after
//               start-up against the same keyword typed again in that window;
//   ONLINE lamp the lamp's reload and search with a keyword typed, at
//               1,000,000 cards, against the load of the card file alone.
// Each runs a few times; after the runs it prints each target beside its
// value, met or not met. Run under `taskset -c 0,1` it measures the process
// limited to two cores.
#include "synthetic_cards.h"

#include <carddata/carddata.h>
#include <main_window/card_panel.h>
#include <main_window/keyword_box.h>
#include <main_window/main_window.h>
#include <main_window/result_grid.h>
#include <search/worker_pool.h>
#include <text/cp932.h>

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace qnd::bench {
namespace {

constexpr std::size_t kLargeCount = 100000;
constexpr std::size_t kMillion = 1000000;

// An AppDir with a card file of a given size, made once per run; no update
// at activation, so the measurement stays off the network.
std::string AppDirFor(std::size_t cards)
{
    static SyntheticCardFolders dirs("qnd_bench_");
    bool made = false;
    const std::string dir = dirs.Dir(cards, &made);
    if (made) {
        LineList settings;
        settings.Add("[qnd]");
        settings.Add("OnlineUpdate=0");
        settings.SaveToFile(dir + "qnd.ini");
    }
    return dir;
}

MainWindow& Window(std::size_t cards)
{
    static std::map<std::size_t, std::unique_ptr<MainWindow>> windows;
    auto& window = windows[cards];
    if (!window)
        window = std::make_unique<MainWindow>(AppDirFor(cards));
    return *window;
}

// Alternating between two keywords makes every iteration a real change.
const char* const kKeywords[] = {"e", "de"};

// The keystroke, timed as the iteration's time, and then the search alone
// on the same card data with the same keyword; the box is emptied between
// (an empty keyword finds nothing at once), so that each keystroke is a
// change. The counter search_ms is the search's mean.
void BM_KeystrokeAndSearch(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    MainWindow& window = Window(static_cast<std::size_t>(state.range(0)));
    const QString keyword = QString::fromLatin1(kKeywords[0]);
    window.keywordBox()->setText(keyword);
    double searchSeconds = 0;
    for (auto _ : state) {
        window.keywordBox()->setText(QString());
        const auto start = Clock::now();
        window.keywordBox()->setText(keyword);
        const auto typed = Clock::now();
        window.data().SearchCards(kKeywords[0]);
        const auto searched = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(typed - start).count());
        searchSeconds += std::chrono::duration<double>(searched - typed).count();
    }
    state.counters["search_ms"] =
        benchmark::Counter(searchSeconds * 1e3 / static_cast<double>(state.iterations()));
    state.counters["rows"] = window.resultGrid()->rowCount();
}

// How long a user takes at the least between seeing the cards and typing.
constexpr int kUserPauseMs = 150;

void ClickOnlineLamp(MainWindow& window)
{
    const HitArea& lamp = kPanelLayout.onlineHit;
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      QPoint((lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2));
}

// The keystroke after the lamp's reload; range(1) is the pause in ms.
void BM_FirstKeystrokeAfterLamp(benchmark::State& state)
{
    MainWindow& window = Window(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        window.keywordBox()->setText(QString());
        ClickOnlineLamp(window);
        if (state.range(1) > 0)
            QTest::qWait(static_cast<int>(state.range(1)));
        state.ResumeTiming();
        window.keywordBox()->setText(QString::fromLatin1(kKeywords[0]));
    }
}

// The lamp's click with a keyword typed: the reload and the search again.
void BM_OnlineLamp(benchmark::State& state)
{
    MainWindow& window = Window(static_cast<std::size_t>(state.range(0)));
    window.keywordBox()->setText(QString::fromLatin1(kKeywords[0]));
    for (auto _ : state)
        ClickOnlineLamp(window);
    state.counters["rows"] = window.resultGrid()->rowCount();
}

// The card file loaded as the program loads it (read, split, fold), into a
// card data that loaded it before.
void BM_Load(benchmark::State& state)
{
    const std::string dir = AppDirFor(static_cast<std::size_t>(state.range(0)));
    CardData data(dir);
    data.LoadCardList(dir + kCardFileName, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.LoadCardList(dir + kCardFileName, false));
}

// A keystroke in a window just created and shown, after a pause of range(1)
// ms: with range(2) 0 the first one, with 1 the same keyword again after two
// more, which shows what the first keystroke costs in a new window apart
// from the search copy.
void BM_KeystrokeAfterStartUp(benchmark::State& state)
{
    const std::string dir = AppDirFor(static_cast<std::size_t>(state.range(0)));
    const bool later = state.range(2) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<MainWindow>(dir);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            state.SkipWithError("the window was never exposed");
        window->repaint();
        if (state.range(1) > 0)
            QTest::qWait(static_cast<int>(state.range(1)));
        if (later) {
            window->keywordBox()->setText(QString::fromLatin1(kKeywords[0]));
            window->keywordBox()->setText(QString::fromLatin1(kKeywords[1]));
        }
        state.ResumeTiming();
        window->keywordBox()->setText(QString::fromLatin1(kKeywords[0]));
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_GridRefill(benchmark::State& state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    static std::map<std::size_t, std::unique_ptr<LineList>> lists;
    auto& list = lists[rows];
    if (!list)
        list = std::make_unique<LineList>(MakeSyntheticCards(rows));
    ResultGrid& grid = *Window(0).resultGrid();
    for (auto _ : state) {
        grid.showNoneRow();
        grid.showRows(*list);
    }
    grid.showNoneRow();
}

constexpr const char* kChildFlag = "--start-up-child";

// The child: what the program does up to its first paint, then exit.
int StartUpChild(int argc, char** argv, const char* dir)
{
    QApplication app(argc, argv);
    MainWindow window(dir);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.repaint();
    return 0;
}

void BM_ProcessStartUp(benchmark::State& state)
{
    const std::string dir = AppDirFor(static_cast<std::size_t>(state.range(0)));
    char self[] = "/proc/self/exe";
    char flag[64];
    std::snprintf(flag, sizeof flag, "%s", kChildFlag);
    std::string dirArg = dir;
    char* argv[] = {self, flag, dirArg.data(), nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        int status = 0;
        if (::posix_spawn(&child, self, nullptr, nullptr, argv, environ) != 0 ||
            ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the start-up child failed");
    }
}

void BM_WindowStartUp(benchmark::State& state)
{
    const std::string dir = AppDirFor(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        MainWindow window(dir);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            state.SkipWithError("the window was never exposed");
        window.repaint();
        benchmark::DoNotOptimize(window.data().CardList().Count());
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Repetitions(5)->ReportAggregatesOnly(true);
}

void FirstKeystrokes(benchmark::internal::Benchmark* b)
{
    for (long cards : {kLargeCount, kMillion})
        b->Args({cards, 0})->Args({cards, kUserPauseMs});
    b->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
}

void StartUpKeystrokes(benchmark::internal::Benchmark* b)
{
    for (long cards : {kLargeCount, kMillion})
        b->Args({cards, 0, 0})->Args({cards, kUserPauseMs, 0})->Args({cards, kUserPauseMs, 1});
    b->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_KeystrokeAndSearch)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlineLamp)
    ->Arg(kMillion)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(kMillion)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_FirstKeystrokeAfterLamp)->Apply(FirstKeystrokes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAfterStartUp)->Apply(StartUpKeystrokes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRefill)
    ->Arg(1000)
    ->Arg(100000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessStartUp)
    ->Arg(0)
    ->Arg(100000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowStartUp)
    ->Arg(0)
    ->Arg(100000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// One line of the targets' table: the value beside its limit, met or not.
void PrintTarget(const std::string& what, double value, double limit)
{
    std::printf("  %-78s %8.2f  <= %-6.2f %s\n", what.c_str(), value, limit,
                value <= 0       ? "not measured"
                : value <= limit ? "met"
                                 : "NOT MET");
}

// A frame at 60 Hz, and at 120 Hz, which a keystroke on two cores must fit.
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kFastFrameMs = 1000.0 / 120;

// Collects the times so that the ratios come from this one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Keyed by the name without "/repeats:N".
        for (const Run& run : runs)
            if (!run.error_occurred && run.aggregate_name == "median") {
                std::string name = run.benchmark_name();
                name = name.substr(0, name.find("/repeats:"));
                times_[name] = run.GetAdjustedRealTime();
                for (const auto& [counter, value] : run.counters)
                    counters_[name + "#" + counter] = value.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintTargets() const
    {
        std::printf("\ntargets (medians of this run, on %zu cores)\n", UsableCores());
        for (const char* size : {"1000", "10000", "100000", "1000000"}) {
            const std::string name = std::string("BM_KeystrokeAndSearch/") + size;
            const double keystroke = Time(name);
            const double search = Counter(name + "#search_ms");
            std::printf("  keystroke %.2f ms, search alone %.2f ms at %s cards\n", keystroke,
                        search, size);
        }
        const std::string million = "BM_KeystrokeAndSearch/" + std::to_string(kMillion);
        const double keystroke = Time(million);
        const double search = Counter(million + "#search_ms");
        PrintTarget("keystroke / search alone (interleaved, same keyword), 1000000 cards",
                    search > 0 ? keystroke / search : 0, 1.2);
        PrintTarget("keystroke in ms, 1000000 cards (one 60 Hz frame)", keystroke, kFrameMs);
        if (UsableCores() == 2)
            PrintTarget("keystroke in ms on 2 cores, 1000000 cards (one 120 Hz frame)", keystroke,
                        kFastFrameMs);

        const std::string pause = std::to_string(kUserPauseMs);
        for (std::size_t cards : {kLargeCount, kMillion}) {
            const std::string size = std::to_string(cards);
            const std::string at = ", " + size + " cards";
            const std::string later = "BM_KeystrokeAndSearch/" + size;
            const std::string lamp = "BM_FirstKeystrokeAfterLamp/" + size + "/";
            PrintTarget("first keystroke right after the ONLINE lamp / later one" + at,
                        Ratio(lamp + "0/iterations:3", later), 1.5);
            PrintTarget("first keystroke " + pause + " ms after the ONLINE lamp / later one" + at,
                        Ratio(lamp + pause + "/iterations:3", later), 1.5);
            const std::string startUp = "BM_KeystrokeAfterStartUp/" + size + "/";
            const std::string again = startUp + pause + "/1/iterations:3";
            PrintTarget("first keystroke right after start-up / the same one later" + at,
                        Ratio(startUp + "0/0/iterations:3", again), 1.5);
            PrintTarget("first keystroke " + pause + " ms after start-up / the same one later" + at,
                        Ratio(startUp + pause + "/0/iterations:3", again), 1.5);
        }
        const std::string load = "BM_Load/" + std::to_string(kMillion);
        std::printf("  ONLINE lamp with a keyword %.1f ms, load %.1f ms at 1000000 cards\n",
                    Time("BM_OnlineLamp/1000000/iterations:3"), Time(load));
        PrintTarget("ONLINE lamp with a keyword / load, 1000000 cards",
                    Ratio("BM_OnlineLamp/1000000/iterations:3", load), 2.0);
        PrintTarget("program start-up with 100000 cards / no cards",
                    Ratio("BM_ProcessStartUp/100000", "BM_ProcessStartUp/0"), 1.3);
        std::printf("  window alone with %zu cards / no cards: %.2f\n", kLargeCount,
                    Ratio("BM_WindowStartUp/100000", "BM_WindowStartUp/0"));
        std::printf("  grid refill 100000 rows / 1000 rows: %.2f (about 1)\n",
                    Ratio("BM_GridRefill/100000", "BM_GridRefill/1000"));
    }

private:
    double Time(const std::string& name) const
    {
        auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }
    double Counter(const std::string& name) const
    {
        auto it = counters_.find(name);
        return it == counters_.end() ? 0 : it->second;
    }
    double Ratio(const std::string& a, const std::string& b) const
    {
        const double x = Time(a);
        const double y = Time(b);
        return x > 0 && y > 0 ? x / y : 0;
    }
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
};

} // namespace
} // namespace qnd::bench

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The keyword box's focus must not switch the desktop's input method.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    if (argc == 3 && std::string(argv[1]) == qnd::bench::kChildFlag)
        return qnd::bench::StartUpChild(argc, argv, argv[2]);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    qnd::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTargets();
    benchmark::Shutdown();
    return 0;
}
