// The program body: the window-system platform, the application, AppDir,
// the main window, then the two dialogs, which stay hidden until they are
// needed; the loop ends at the quit button.
#include <qnd_dlg/qnd_dlg.h>
#include <qnd_main/qnd_main.h>
#include <qnd_sub/qnd_sub.h>
#include <platform/app_dir.h>
#include <platform/qt_platform.h>

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    qnd::RequestQtPlatform();
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(QUENDLE_DESKTOP_ID));
    const qnd::AppDirSetup appDir = qnd::SetUpAppDir();

    qnd::Tfrm_main frm_main(appDir.appDir);
    qnd::Tfrm_sub frm_sub(
        [&frm_main](bool onlineUpdate, bool autoImeControl, bool autoFocus, bool noScrollBar) {
            frm_main.ApplyConfig(onlineUpdate, autoImeControl, autoFocus, noScrollBar);
        },
        frm_main.Reporter(), &frm_main);
    qnd::Tfrm_dlg frm_dlg(&frm_main);
    frm_main.SetDialogs(&frm_sub, &frm_dlg);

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
