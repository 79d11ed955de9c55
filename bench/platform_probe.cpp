// One start of the program's windows on whatever platform the environment
// chooses, as mainWindow() starts them, timed from the launch: when
// the window system first showed the main window (exposed) and when its
// first picture had been painted and handed over. Prints
//   <platform> <ms to exposed> <ms to painted> <resident KiB>
// and exits. platform_bench.sh runs it under weston, natively and on XWayland.
//
//   QND_LAUNCHED_NS=$(date +%s%N) platform_probe APP_DIR
#include <app/program_windows.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

constexpr qint64 kExposeTimeoutMs = 20000;

// Milliseconds since the launcher's clock reading QND_LAUNCHED_NS (the
// realtime clock in nanoseconds, `date +%s%N`), taken just before it started
// this process.
double MillisecondsSinceLaunch(long long launchedNs)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return static_cast<double>(nowNs - launchedNs) / 1e6;
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* launched = std::getenv("QND_LAUNCHED_NS");
    if (argc < 2 || launched == nullptr) {
        std::fprintf(stderr, "usage: QND_LAUNCHED_NS=$(date +%%s%%N) platform_probe APP_DIR\n");
        return 2;
    }
    const long long launchedNs = std::atoll(launched);
    QApplication app(argc, argv);
    qnd::ProgramWindows windows(argv[1]);
    windows.mainWindow.show();
    // Events are handled every half millisecond, so the exposure is seen
    // at once; a window system that never shows the window ends the probe.
    QElapsedTimer waited;
    waited.start();
    while (!windows.mainWindow.windowHandle()->isExposed()) {
        if (waited.elapsed() > kExposeTimeoutMs)
            return 1;
        QCoreApplication::processEvents();
        QThread::usleep(500);
    }
    const double exposed = MillisecondsSinceLaunch(launchedNs);
    windows.mainWindow.repaint();
    QCoreApplication::processEvents();
    const double painted = MillisecondsSinceLaunch(launchedNs);
    std::printf("%s %.1f %.1f %ld\n", qPrintable(QGuiApplication::platformName()), exposed, painted,
                ResidentKiB());
    return 0;
}
