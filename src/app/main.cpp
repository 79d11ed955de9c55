// The program body: the window-system platform, the threads the window
// needs, the application, AppDir, the three windows, of which the two
// dialogs stay hidden until they are needed; the loop ends at the quit
// button.
#include <app/program_windows.h>
#include <platform/application.h>
#include <platform/error_report.h>
#include <platform/paint_threads.h>
#include <platform/window_shape.h>
#include <startup/address_space.h>
#include <startup/app_dir.h>
#include <startup/qt_platform.h>
#include <startup/scale_factors.h>
#include <startup/thread_supply.h>

#include <QScreen>
#include <QThreadPool>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include <sysexits.h>

namespace {

// Besides the main thread: Qt's own and one to paint with.
constexpr int kWindowThreads = qnd::kQtOwnThreads + 1;
constexpr const char* kNoThreadsLine =
    "quendle: スレッドを作れないため、ウィンドウを開けません。\n";
// What the window needs free once it is made, for its first paint (its
// backing store, the glyphs of its text) and the first searches. Measured
// under Xvfb at a scale of 1, the first paint maps under 1 MiB more; this
// leaves room for a scale of 2 and more.
constexpr std::uint64_t kShowRoomBytes = std::uint64_t{16} << 20;
// How long the end waits for the paint pool's threads; see below.
constexpr int kPoolEndWaitMs = 2000;

QtMessageHandler qtMessages = nullptr; // Qt's own, which prints them

// A fatal message of Qt's (no window-system platform could be loaded, as
// under an address-space limit too small to map one) ends the start with
// its text and the exit code, not with abort()'s crash.
void EndOnQtFatal(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (qtMessages)
        qtMessages(type, context, text);
    if (type == QtFatalMsg) {
        std::fflush(nullptr);
        std::_Exit(EX_OSERR);
    }
}

int RefuseStart(const char* line)
{
    std::fputs(line, stderr);
    return EX_OSERR;
}

int Run(int argc, char** argv)
{
    qnd::ShareMallocArenasUnderLimit();
    qtMessages = qInstallMessageHandler(EndOnQtFatal);
    qnd::RequestQtPlatform();
    // Whole scale factors only (1.5 becomes 2), so outlines and corners stay
    // even: the ones set in the environment here, the screen's own by policy.
    qnd::RoundEnvironmentScaleFactors();
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // Counted before Qt starts any; the search's workers, made with the main
    // window, take what is left after Qt's and the paint pool's.
    const int threads = qnd::CountStartableThreads(kWindowThreads + qnd::kMostPaintThreads - 1);
    if (threads < kWindowThreads)
        return RefuseStart(kNoThreadsLine);
    qnd::Application app(argc, argv);
    if (!qnd::StartQtBusThread() || qnd::KeepPaintThreadsReady(threads - qnd::kQtOwnThreads) < 1)
        return RefuseStart(kNoThreadsLine);
    QGuiApplication::setDesktopFileName(QStringLiteral(QUENDLE_DESKTOP_ID));
    const qnd::AppDirSetup appDir = qnd::SetUpAppDir();

    int code = 0;
    {
        qnd::ProgramWindows windows(appDir.appDir);
        qnd::MainWindow& mainWindow = windows.mainWindow;
        app.setOutOfMemoryReport([&mainWindow] { mainWindow.reporter().ReportOutOfMemory(); });
        if (const auto left = qnd::AddressSpaceLeft(); left && *left < kShowRoomBytes) {
            qnd::WriteOutOfMemoryLine();
            return EX_OSERR;
        }

        // Centred on the screen at each start; the place is not remembered.
        // A screen too small for the window (a large scale) keeps its title
        // strip.
        if (const QScreen* screen = mainWindow.screen())
            mainWindow.move(qnd::OpeningPosition(screen->availableGeometry(), mainWindow.size()));
        // A data file that could not be copied is reported once; the window
        // opens all the same, as with a missing card file.
        if (!appDir.error.isEmpty())
            mainWindow.reporter().Report(appDir.error);
        mainWindow.show();
        code = QApplication::exec();
        app.setOutOfMemoryReport({});
    }
    // The application's end waits for the paint pool without end; a pool
    // thread the system refused stays counted as busy for good. Everything
    // of ours is saved when it changes, so the end need not wait for it.
    if (!QThreadPool::globalInstance()->waitForDone(kPoolEndWaitMs)) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

// Out of memory outside the loop (making the windows, before any handler
// runs) is not caught: Qt's objects are not made to be unwound half-built,
// and unwinding them ends in a crash. Uncaught, the exception comes here
// with nothing unwound, and the start ends with the line on stderr.
[[noreturn]] void EndUncaught()
{
    if (const std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            qnd::WriteOutOfMemoryLine();
            std::_Exit(EX_OSERR);
        } catch (...) {
        }
    }
    std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    std::set_terminate(EndUncaught);
    return Run(argc, argv);
}
