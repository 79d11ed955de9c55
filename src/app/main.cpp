// The program body: the window-system platform, the application, AppDir,
// the three windows, of which the two dialogs stay hidden until they are
// needed; the loop ends at the quit button.
#include <app/program_windows.h>
#include <platform/app_dir.h>
#include <platform/qt_platform.h>
#include <platform/scale_factors.h>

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
    qnd::Tfrm_main& frm_main = windows.frm_main;

    // Centred on the screen at each start; the place is not remembered.
    if (const QScreen* screen = frm_main.screen())
        frm_main.move(screen->geometry().center() - frm_main.rect().center());
    // A data file that could not be copied is reported once; the window
    // opens all the same, as with a missing card file.
    if (!appDir.error.isEmpty())
        frm_main.Reporter().Report(appDir.error);
    frm_main.show();
    return QApplication::exec();
}
