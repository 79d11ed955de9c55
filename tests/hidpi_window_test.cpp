// The windows on a screen of device pixel ratio 2 (the test program runs with
// QT_SCALE_FACTOR=2): drawn at the device's resolution at their logical
// size, and every hit area where it is at 1, whichever device pixel of a
// logical pixel the pointer is on.
#include <dialogs/message_dialog.h>
#include <main_window/keyword_box.h>
#include <main_window/main_window.h>
#include <main_window/result_grid.h>

#include <carddata/carddata.h>
#include <platform/speed_button.h>
#include <platform/window_shape.h>
#include <settings/settings.h>
#include <support/offline_client.h>
#include <support/pixels.h>
#include <support/test_support.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTransform>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace qnd {
namespace {

using test::OfflineClient;
using test::PixelAt;

// A press and release at a logical position with a fraction, as the window
// system delivers a device pixel at ratio 2: device pixel d is logical d / 2.
void Click(QWidget* widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Where in a logical pixel the pointer is: its first device pixel, its last,
// and the far edge of a pointer finer than the device.
constexpr double kWithinPixel[] = {0.0, 0.5, 0.99};

class AtRatioTwo : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {kCardFileName, kExplanationFileName, kRevisionFileName})
            std::filesystem::copy_file(std::string(QUENDLE_SAMPLE_DIR) + name, dir_.File(name));
        window_ = std::make_unique<MainWindow>(dir_.Path().string() + "/");
        window_->setUpdateSource(std::make_unique<OfflineClient>(), "http://127.0.0.1:9/");
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_EQ(window_->devicePixelRatioF(), 2.0) << "the test runs at QT_SCALE_FACTOR=2";
    }

    test::TempDir dir_{"qnd_hidpi_"};
    std::unique_ptr<MainWindow> window_;
};

TEST_F(AtRatioTwo, WindowKeepsItsLogicalSizeAndDrawsAtTheDevicesResolution)
{
    EXPECT_EQ(window_->size(), QSize(492, 490));
    window_->keywordBox()->setText(QStringLiteral("edge"));
    const QImage& buffer = window_->backBuffer();
    ASSERT_EQ(buffer.size(), QSize(984, 980));
    EXPECT_EQ(buffer.devicePixelRatio(), 2.0);
    // The red first segment of the top bar, a whole block at logical (288, 40).
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(PixelAt(buffer, 576 + d % 2, 80 + d / 2), 0x6666EEu);
    // The name, light on the dark box, has device pixels of partial coverage.
    int mixed = 0;
    for (int y = 69; y < 85; ++y)
        for (int x = 299; x < 458; ++x)
            mixed += PixelAt(buffer, 2 * x, 2 * y) != PixelAt(buffer, 2 * x + 1, 2 * y + 1);
    EXPECT_GT(mixed, 10);
}

// The edges of the Online lamp's hit area, (9, 29) to (22, 41) inclusive.
TEST_F(AtRatioTwo, LampHitAreaEdgesHoldOnEveryDevicePixel)
{
    const struct {
        int x;
        int y;
        bool toggles;
    } cases[] = {{9, 29, true},   {22, 41, true}, {8, 35, false},
                 {23, 35, false}, {8, 28, false}, {22, 42, false}};
    for (const auto& c : cases) {
        for (double within : kWithinPixel) {
            const bool before = window_->currentSettings().online;
            Click(window_.get(), QPointF(c.x + within, c.y + within));
            EXPECT_EQ(window_->currentSettings().online != before, c.toggles)
                << "(" << c.x << ", " << c.y << ") + " << within;
        }
    }
}

TEST_F(AtRatioTwo, LastDeviceRowOfAGridRowSelectsThatRow)
{
    window_->keywordBox()->setText(QStringLiteral("a"));
    ResultGrid* grid = window_->resultGrid();
    ASSERT_GE(grid->rowCount(), 3);
    const struct {
        double y;
        int row;
    } cases[] = {{35.5, 0}, {35.99, 0}, {36.0, 1}, {71.5, 1}, {72.0, 2}, {0.0, 0}};
    for (const auto& c : cases) {
        grid->setCurrentRow(2);
        Click(grid->viewport(), QPointF(20.5, c.y));
        EXPECT_EQ(grid->currentRow(), c.row) << "y " << c.y;
    }
}

// The region in device pixels: each corner gives up a 2 x 2 block.
TEST_F(AtRatioTwo, WindowShapeCutsTwoByTwoDevicePixelsAtEachCorner)
{
    const QRegion device = QTransform::fromScale(2, 2).map(window_->mask());
    for (int right : {false, true}) {
        for (int bottom : {false, true}) {
            const int x0 = right ? 982 : 0;
            const int y0 = bottom ? 978 : 0;
            for (int d = 0; d < 4; ++d)
                EXPECT_FALSE(device.contains(QPoint(x0 + d % 2, y0 + d / 2))) << x0 << ", " << y0;
            // Next to the cut, the window is whole.
            EXPECT_TRUE(device.contains(QPoint(right ? 981 : 2, y0)));
            EXPECT_TRUE(device.contains(QPoint(x0, bottom ? 977 : 2)));
        }
    }
}

// A 15 x 14 speed button is hit on the last device pixel of its last
// logical column and row, and not one logical pixel further.
TEST(AtRatioTwoButtons, SpeedButtonHitsItsWholeLastLogicalPixel)
{
    QWidget parent;
    parent.resize(40, 40);
    SpeedButton button(&parent);
    button.setGeometry(5, 5, 15, 14);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    const struct {
        QPointF at;
        bool clicks;
    } cases[] = {{{14.5, 13.5}, true},
                 {{14.99, 6}, true},
                 {{0, 0}, true},
                 {{15.0, 6}, false},
                 {{7, 14.0}, false}};
    for (const auto& c : cases) {
        clicked.clear();
        Click(&button, c.at);
        EXPECT_EQ(clicked.count(), c.clicks ? 1 : 0) << c.at.x() << ", " << c.at.y();
    }
}

class WatchedDialog : public MessageDialog {
public:
    int moves = 0;

protected:
    void startMove() override { ++moves; }
};

// The drag strip ends with row 20: a drag from its last device row still
// moves.
TEST(AtRatioTwoButtons, DialogDragStripEndsWithItsLastLogicalRow)
{
    const struct {
        QPointF at;
        bool moves;
    } cases[] = {
        {{10, 20.5}, true}, {{10, 20.99}, true}, {{10, 21.0}, false}, {{329.5, 0.5}, true}};
    for (const auto& c : cases) {
        WatchedDialog dialog;
        const QPointF to = c.at + QPointF(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, c.at, c.at, dialog.mapToGlobal(c.at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &press);
        QMouseEvent move(QEvent::MouseMove, to, to, dialog.mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &move);
        EXPECT_EQ(dialog.moves, c.moves ? 1 : 0) << c.at.x() << ", " << c.at.y();
    }
}

} // namespace
} // namespace qnd
