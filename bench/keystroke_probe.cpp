// The keystroke of window_bench, on whatever platform and with whatever
// accessibility the environment gives, for accessibility_bench.sh to run with
// Qt's AT-SPI bridge on and off, side by side, under a listening reader.
//
//   keystroke_probe --make DIR CARDS   makes DIR, an AppDir of CARDS
//                                      synthetic cards, the update off
//   keystroke_probe DIR...             per AppDir, one window shown over it;
//                                      prints "<cards> <median ms> on|off",
//                                      whether the bridge was on
//
// A keystroke is the keyword box's change to "e" from empty, which searches,
// refills the grid and shows the first card; between keystrokes the event
// loop runs for a while, so that a reader's questions about what it was told
// are answered outside the timing, as during a user's pause.
#include "synthetic_cards.h"

#include <main_window/keyword_box.h>
#include <main_window/main_window.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWarmUps = 3;
constexpr int kKeystrokes = 21;
constexpr int kPauseMs = 60;
// The bridge registers the application on the bus once the window shows.
constexpr int kSettleMs = 1500;

int Make(const std::string& dir, std::size_t cards)
{
    std::filesystem::create_directories(dir);
    qnd::bench::MakeSyntheticCards(cards).SaveToFile(dir + "/cardlist_off.csv");
    qnd::LineList settings;
    settings.Add("[qnd]");
    settings.Add("OnlineUpdate=0");
    settings.SaveToFile(dir + "/qnd.ini");
    return 0;
}

double MedianKeystrokeMs(qnd::MainWindow& window)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (int i = 0; i < kWarmUps + kKeystrokes; ++i) {
        window.keywordBox()->setText(QString());
        QTest::qWait(kPauseMs);
        const auto start = Clock::now();
        window.keywordBox()->setText(QStringLiteral("e"));
        const auto typed = Clock::now();
        QTest::qWait(kPauseMs);
        if (i >= kWarmUps)
            times.push_back(std::chrono::duration<double, std::milli>(typed - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--make")
        return Make(argv[2], std::stoul(argv[3]));
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string dir = std::string(argv[i]) + "/";
        qnd::MainWindow window(dir);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        QTest::qWait(kSettleMs);
        const double ms = MedianKeystrokeMs(window);
        std::printf("%zu %.3f %s\n", window.data().CardList().Count(), ms,
                    QAccessible::isActive() ? "on" : "off");
        std::fflush(stdout);
    }
    return 0;
}
