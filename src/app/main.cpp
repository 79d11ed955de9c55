// The program body: the application, the main window, then the two dialogs,
// which stay hidden until they are needed; the loop ends at the quit button.
#include <qnd_dlg/qnd_dlg.h>
#include <qnd_main/qnd_main.h>
#include <qnd_sub/qnd_sub.h>

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    // Whole scale factors only (1.5 becomes 2), so outlines and corners stay even.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quendle"));

    qnd::Tfrm_main frm_main;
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
    frm_main.show();
    return QApplication::exec();
}
