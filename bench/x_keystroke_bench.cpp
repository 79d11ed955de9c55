// The keystroke on a real X server: the main window with 1,000,000 cards
// shown under the X server of DISPLAY (x_keystroke_bench.sh starts Xvfb and
// openbox for it), a key typed into the keyword box by xdotool, and the
// time from the key press reaching the program until the window is redrawn
// and the X server has taken the new picture (a round trip after the
// repaint), against SearchCards alone on the window's card data with the
// same keyword, in turn. Prints the medians and the ratio beside its target,
// with the cores it ran on.

#include "synthetic_cards.h"

#include <carddata/carddata.h>
#include <main_window/keyword_box.h>
#include <main_window/main_window.h>
#include <search/worker_pool.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

extern char** environ;

namespace qnd::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kCards = 1000000;
constexpr int kKeys = 18;
constexpr int kWaitMs =
    10000; // for one key to arrive and the window to redraw, on a loaded machine
constexpr double kLimit = 1.5;

// Notes when the key reaches the keyword box and when the window is asked
// to repaint after it.
class KeyWatch : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !pressed) {
            pressed = true;
            pressedAt = Clock::now();
        } else if (event->type() == QEvent::UpdateRequest && pressed && object == window) {
            updated = true;
        }
        return false;
    }

    QObject* window = nullptr;
    bool pressed = false;
    bool updated = false;
    Clock::time_point pressedAt;
};

// xdotool types key into the window that has the focus.
bool TypeKey(const char* key)
{
    char xdotool[] = "xdotool";
    char command[] = "key";
    std::string name = key;
    char* argv[] = {xdotool, command, name.data(), nullptr};
    pid_t child = 0;
    int status = 0;
    return ::posix_spawnp(&child, xdotool, nullptr, nullptr, argv, environ) == 0 &&
           ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A round trip to the X server: every request made before, the repaint's
// picture included, has been carried out when it returns.
void SyncWithServer()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return;
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int Main()
{
    if (qGuiApp->nativeInterface<QNativeInterface::QX11Application>() == nullptr) {
        std::fprintf(stderr, "x_keystroke_bench: not on an X server (QT_QPA_PLATFORM=xcb)\n");
        return 2;
    }
    SyntheticCardFolders dirs("qnd_x_keystroke_");
    const std::string dir = dirs.Dir(kCards);
    {
        LineList settings;
        settings.Add("[qnd]");
        settings.Add("OnlineUpdate=0");
        settings.SaveToFile(dir + "qnd.ini");
    }
    MainWindow window(dir);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "x_keystroke_bench: the window was never shown and active\n");
        return 1;
    }
    window.keywordBox()->setFocus();
    QTest::qWait(200);
    KeyWatch watch;
    watch.window = &window;
    qApp->installEventFilter(&watch);

    std::vector<double> keystrokes;
    std::vector<double> searches;
    for (int round = 0; round < kKeys; ++round) {
        window.keywordBox()->clear();
        QTest::qWait(50);
        watch.pressed = watch.updated = false;
        if (!TypeKey("e")) {
            std::fprintf(stderr, "x_keystroke_bench: xdotool failed\n");
            return 1;
        }
        QElapsedTimer waited;
        waited.start();
        while (!watch.updated && waited.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The repaint asked for has run by now; its picture reaches the
        // server with the round trip.
        QCoreApplication::processEvents();
        SyncWithServer();
        const auto redrawn = Clock::now();
        if (!watch.updated || window.keywordBox()->text() != "e") {
            std::fprintf(stderr, "x_keystroke_bench: the key was not typed or not shown\n");
            return 1;
        }
        keystrokes.push_back(
            std::chrono::duration<double, std::milli>(redrawn - watch.pressedAt).count());
        const auto start = Clock::now();
        window.data().SearchCards("e");
        searches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    qApp->removeEventFilter(&watch);
    const double keystroke = Median(keystrokes);
    const double search = Median(searches);
    std::printf("key to redrawn window on the X server at %zu cards, on %zu cores: %.2f ms "
                "(%.2f to %.2f); SearchCards alone %.2f ms; medians of %d keys\n",
                kCards, UsableCores(), keystroke,
                *std::min_element(keystrokes.begin(), keystrokes.end()),
                *std::max_element(keystrokes.begin(), keystrokes.end()), search, kKeys);
    const double ratio = search > 0 ? keystroke / search : 0;
    std::printf("  %-72s %8.2f  <= %-5.2f %s\n",
                "key to redrawn window on a real X server / SearchCards alone, 1000000 cards",
                ratio, kLimit, ratio > 0 && ratio <= kLimit ? "met" : "NOT MET");
    return 0;
}

} // namespace
} // namespace qnd::bench

int main(int argc, char** argv)
{
    // The keyword box's focus must not switch the desktop's input method.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    QApplication app(argc, argv);
    return qnd::bench::Main();
}
