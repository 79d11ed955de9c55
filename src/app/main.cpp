// The program body: the application, the main window, then the two dialogs,
// which stay hidden until they are needed; the loop ends at the quit button.
#include <app/program_windows.h>

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    // Whole scale factors only (1.5 becomes 2), so outlines and corners stay even.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quendle"));

    qnd::ProgramWindows windows;
    qnd::Tfrm_main& frm_main = windows.frm_main;

    // Centred on the screen at each start; the place is not remembered.
    if (const QScreen* screen = frm_main.screen())
        frm_main.move(screen->geometry().center() - frm_main.rect().center());
    frm_main.show();
    return QApplication::exec();
}
