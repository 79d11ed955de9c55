// The program body: the window-system platform, the application, AppDir,
// the three windows, of which the two dialogs stay hidden until they are
// needed; the loop ends at the quit button.
#include <app/program_windows.h>
#include <platform/window_shape.h>
#include <startup/app_dir.h>
#include <startup/qt_platform.h>
#include <startup/scale_factors.h>

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    qnd::RequestQtPlatform();
    // Whole scale factors only (1.5 becomes 2), so outlines and corners stay
    // even: the ones set in the environment here, the screen's own by policy.
    qnd::RoundEnvironmentScaleFactors();
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(QUENDLE_DESKTOP_ID));
    const qnd::AppDirSetup appDir = qnd::SetUpAppDir();

    qnd::ProgramWindows windows(appDir.appDir);
    qnd::MainWindow& mainWindow = windows.mainWindow;

    // Centred on the screen at each start; the place is not remembered. A
    // screen too small for the window (a large scale) keeps its title strip.
    if (const QScreen* screen = mainWindow.screen())
        mainWindow.move(qnd::OpeningPosition(screen->availableGeometry(), mainWindow.size()));
    // A data file that could not be copied is reported once; the window
    // opens all the same, as with a missing card file.
    if (!appDir.error.isEmpty())
        mainWindow.reporter().Report(appDir.error);
    mainWindow.show();
    return QApplication::exec();
}
