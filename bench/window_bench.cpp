// The main window's costs that a user feels, on Qt's offscreen platform:
//   keystroke   one change of the keyword box, which searches, refills the
//               grid and draws the first card, against the search alone,
//               at 1,000, 10,000 and 100,000 cards;
//   grid refill the grid reset and refilled with 1,000 and with 100,000
//               rows, which must cost the same;
//   start-up    the program started up to the first paint of its window,
//               over 100,000 cards against no cards: a child process of this
//               benchmark creates the application and the window, shows it
//               and ends after the first paint; and, apart, the window alone
//               created and shown inside this process, where Qt is up already.
//   first keystroke
//               the first keystroke after a load at 100,000 cards, right
//               after it (when it waits for the search copy the load started
//               building) and after a user's pause: after the ONLINE lamp's
//               reload against a later keystroke, after start-up against the
//               same keyword typed again in that new window;
//   1,000,000   the keystroke and the search alone at a million cards too.
// Each runs five times; after the runs it prints the ratios of the medians.
#include "synthetic_cards.h"

#include <carddata/carddata.h>
#include <main_window/card_panel.h>
#include <main_window/keyword_box.h>
#include <main_window/main_window.h>
#include <main_window/result_grid.h>
#include <text/cp932.h>

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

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

void BM_Keystroke(benchmark::State& state)
{
    MainWindow& window = Window(static_cast<std::size_t>(state.range(0)));
    window.keywordBox()->setText(QStringLiteral("x")); // builds the index; measured apart
    int i = 0;
    for (auto _ : state)
        window.keywordBox()->setText(QString::fromLatin1(kKeywords[i++ % 2]));
    state.counters["rows"] = window.resultGrid()->rowCount();
}

void BM_SearchAlone(benchmark::State& state)
{
    const std::string dir = AppDirFor(static_cast<std::size_t>(state.range(0)));
    CardData data(dir);
    data.LoadCardList(dir + kCardFileName, false);
    data.SearchCards("x");
    int i = 0;
    for (auto _ : state)
        data.SearchCards(kKeywords[i++ % 2]);
    state.counters["rows"] = static_cast<double>(data.ResultList().Count());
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
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.keywordBox()->setText(QString());
        ClickOnlineLamp(window);
        if (state.range(1) > 0)
            QTest::qWait(static_cast<int>(state.range(1)));
        state.ResumeTiming();
        window.keywordBox()->setText(QString::fromLatin1(kKeywords[i++ % 2]));
    }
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
    b->Args({kLargeCount, 0})
        ->Args({kLargeCount, kUserPauseMs})
        ->Iterations(5)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void StartUpKeystrokes(benchmark::internal::Benchmark* b)
{
    b->Args({kLargeCount, 0, 0})
        ->Args({kLargeCount, kUserPauseMs, 0})
        ->Args({kLargeCount, kUserPauseMs, 1})
        ->Iterations(5)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Keystroke)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAlone)->Apply(Sizes)->Unit(benchmark::kMillisecond);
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

// Collects the times so that the ratios come from this one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Keyed by the name without "/repeats:5_median".
        for (const Run& run : runs)
            if (!run.error_occurred && run.aggregate_name == "median") {
                std::string name = run.benchmark_name();
                times_[name.substr(0, name.find("/repeats:"))] = run.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        for (const char* size : {"1000", "10000", "100000", "1000000"})
            std::printf(
                "\nkeystroke / search alone at %7s cards: %.2f", size,
                Ratio(std::string("BM_Keystroke/") + size, std::string("BM_SearchAlone/") + size));
        std::printf(" (target at 100000 and 1000000 <= 1.5)\n");
        const std::string size = std::to_string(kLargeCount);
        const std::string later = "BM_Keystroke/" + size;
        const std::string pause = std::to_string(kUserPauseMs);
        const std::string lamp = "BM_FirstKeystrokeAfterLamp/" + size + "/";
        std::printf("first keystroke after the ONLINE lamp's reload / later keystroke at %s cards: "
                    "right after %.2f, "
                    "after %d ms %.2f (target <= 1.5)\n",
                    size.c_str(), Ratio(lamp + "0/iterations:5", later), kUserPauseMs,
                    Ratio(lamp + pause + "/iterations:5", later));
        const std::string startUp = "BM_KeystrokeAfterStartUp/" + size + "/";
        std::printf(
            "first keystroke after start-up / the same keyword later in that window at %s cards: "
            "right after %.2f, after %d ms %.2f (target <= 1.5)\n",
            size.c_str(), Ratio(startUp + "0/0/iterations:5", startUp + pause + "/1/iterations:5"),
            kUserPauseMs,
            Ratio(startUp + pause + "/0/iterations:5", startUp + pause + "/1/iterations:5"));
        std::printf("grid refill 100000 rows / 1000 rows:   %.2f (target about 1)\n",
                    Ratio("BM_GridRefill/100000", "BM_GridRefill/1000"));
        std::printf("program start-up with %zu cards / no cards: %.2f (target <= 1.5)\n",
                    kLargeCount, Ratio("BM_ProcessStartUp/100000", "BM_ProcessStartUp/0"));
        std::printf("window alone with %zu cards / no cards:    %.2f\n", kLargeCount,
                    Ratio("BM_WindowStartUp/100000", "BM_WindowStartUp/0"));
    }

private:
    double Ratio(const std::string& a, const std::string& b) const
    {
        auto x = times_.find(a);
        auto y = times_.find(b);
        return x != times_.end() && y != times_.end() && y->second > 0 ? x->second / y->second : 0;
    }
    std::map<std::string, double> times_;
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
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
