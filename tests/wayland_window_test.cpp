// The program's windows on Qt's Wayland platform, in a headless weston that
// wayland_desktop.sh starts (white background, no panel, screenshots allowed).
// What is checked is what the compositor shows: its screenshots, taken with
// weston-screenshooter, and the window's own state. Headless weston has no
// input devices, so presses are delivered to the widgets by Qt's test
// functions.
#include <app/program_windows.h>
#include <platform/speed_button.h>
#include <platform/window_shape.h>

#include <support/test_support.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace qnd {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QSize kMainSize(492, 490);

// The whole output as the compositor shows it.
QImage Screenshot(const test::TempDir& folder)
{
    QDir dir(QString::fromStdString(folder.Path().string()));
    for (const QString& old : dir.entryList({QStringLiteral("*.png")}))
        dir.remove(old);
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0)
        return {};
    const QStringList shots = dir.entryList({QStringLiteral("*.png")});
    return shots.isEmpty()
               ? QImage()
               : QImage(dir.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

// Where the compositor shows something other than its white background.
QRect Drawn(const QImage& shot)
{
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if ((shot.pixel(x, y) | 0xFF000000) != kWhite)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

std::string Describe(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
           std::to_string(r.x()) + "+" + std::to_string(r.y());
}

QRgb At(const QImage& shot, QPoint at)
{
    return shot.pixel(at) | 0xFF000000;
}

// Screenshots until the compositor shows a window of the size, or none when
// size is empty; the frame may take a moment on a loaded machine.
std::optional<QRect> WaitForDrawn(const test::TempDir& folder, QSize size, QImage& shot)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTest::qWait(100);
        shot = Screenshot(folder);
        if (shot.isNull())
            continue;
        const QRect drawn = Drawn(shot);
        if (drawn.size() == size || (size.isEmpty() && drawn.isEmpty()))
            return drawn;
    }
    return std::nullopt;
}

class WaylandWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            << "runs on Qt's Wayland platform, not "
            << QGuiApplication::platformName().toStdString();
        std::ofstream(appDir.File("qnd.ini")) << "[qnd]\r\nOnlineUpdate=0\r\n";
        windows = std::make_unique<ProgramWindows>(appDir.Path().string() + "/");
        mainWindow().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
        const auto drawn = WaitForDrawn(shots, kMainSize, shot);
        ASSERT_TRUE(drawn) << "the main window did not appear at 492 x 490";
        place = *drawn;
        handle = mainWindow().windowHandle();
        surface = mainWindow().winId();
    }

    MainWindow& mainWindow() { return windows->mainWindow; }

    // The window is the one it was: Qt made no new native window.
    void ExpectSameWindow(const char* what)
    {
        EXPECT_EQ(mainWindow().windowHandle(), handle) << what;
        EXPECT_EQ(mainWindow().winId(), surface) << what;
        EXPECT_TRUE(mainWindow().windowFlags().testFlag(Qt::FramelessWindowHint)) << what;
    }

    test::TempDir appDir{"qnd_wayland_app_"};
    test::TempDir shots{"qnd_wayland_shots_"};
    std::unique_ptr<ProgramWindows> windows;
    QImage shot;
    QRect place;
    QWindow* handle = nullptr;
    WId surface = 0;
};

// The corner pixels of a window drawn at `place` are transparent, so the
// white background shows through them; the black frame starts right beside
// each.
void ExpectCutCorners(const QImage& shot, const QRect& place, const char* what)
{
    const int l = place.left();
    const int t = place.top();
    const int r = place.right();
    const int b = place.bottom();
    for (const QPoint corner : {QPoint(l, t), QPoint(r, t), QPoint(l, b), QPoint(r, b)})
        EXPECT_EQ(At(shot, corner), kWhite)
            << what << ": corner " << corner.x() << "," << corner.y() << " is not cut";
    for (const QPoint beside :
         {QPoint(l + 1, t), QPoint(l, t + 1), QPoint(r - 1, t), QPoint(r, t + 1), QPoint(l + 1, b),
          QPoint(l, b - 1), QPoint(r - 1, b), QPoint(r, b - 1)})
        EXPECT_EQ(At(shot, beside), kBlack)
            << what << ": the frame beside a corner at " << beside.x() << "," << beside.y();
}

// The mask stays, as the area that takes input.
TEST_F(WaylandWindow, CornersAreCut)
{
    ExpectCutCorners(shot, place, "main window");
    EXPECT_EQ(mainWindow().mask(), RoundedWindowRegion(kMainSize.width(), kMainSize.height()));
    if (const char* keep = std::getenv("QND_WAYLAND_ARTEFACT"))
        shot.save(QString::fromLocal8Bit(keep));

    // The dialogs are skinned the same way: the settings dialog alone.
    mainWindow().hide();
    windows->settingsDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows->settingsDialog));
    const auto dialog = WaitForDrawn(shots, QSize(460, 200), shot);
    ASSERT_TRUE(dialog) << "the settings dialog did not appear at 460 x 200";
    ExpectCutCorners(shot, *dialog, "settings dialog");
    windows->settingsDialog.hide();
}

// The compositor cannot keep a window above: the lamp lights and the setting
// is saved, and the window stays the same window in the same place.
TEST_F(WaylandWindow, OnTopLampOnlyRecordsTheSetting)
{
    QTest::mouseClick(&mainWindow(), Qt::LeftButton, {}, QPoint(68, 38));
    EXPECT_TRUE(mainWindow().currentSettings().stayOnTop);
    EXPECT_NE(test::ReadFileBytes(appDir.File("qnd.ini")).find("StayOnTop=1"), std::string::npos);
    ExpectSameWindow("after the ONTOP lamp");
    EXPECT_TRUE(mainWindow().isVisible());

    // The lit lamp shows where the window was.
    QRgb lamp = 0;
    for (int attempt = 0; attempt < 50 && lamp != 0xFFF5DF98; ++attempt) {
        QTest::qWait(100);
        shot = Screenshot(shots);
        if (!shot.isNull())
            lamp = At(shot, place.topLeft() + QPoint(68, 38));
    }
    EXPECT_EQ(lamp, 0xFFF5DF98u) << "the lit ONTOP lamp";
    EXPECT_EQ(Describe(Drawn(shot)), Describe(place)) << "the window moved";
}

// Minimising keeps the frameless window: the compositor hides it, and Qt
// made no new window for it.
TEST_F(WaylandWindow, MinimiseKeepsTheWindow)
{
    SpeedButton* minimize = nullptr;
    for (SpeedButton* button : mainWindow().findChildren<SpeedButton*>()) {
        if (button->geometry().topLeft() == QPoint(456, 4))
            minimize = button;
    }
    ASSERT_NE(minimize, nullptr) << "the minimise button at (456, 4)";
    QTest::mouseClick(minimize, Qt::LeftButton, {}, QPoint(7, 7));
    ExpectSameWindow("after minimising");
    EXPECT_TRUE(mainWindow().windowState().testFlag(Qt::WindowMinimized));
    EXPECT_TRUE(WaitForDrawn(shots, QSize(), shot)) << "the minimised window is still shown";
}

} // namespace
} // namespace qnd

int main(int argc, char** argv)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
