// The settings dialog: its four boxes, OK and Cancel with the main window's
// applyOptions, a failing save, the keys, the drag strip and its place.
#include <dialogs/settings_dialog.h>

#include <platform/speed_button.h>

#include "support/pixels.h"
#include "support/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

namespace qnd::test {

namespace {

// The boxes' states in tab order: OnlineUpdate, AutoIMEControl, AutoFocus,
// noScrollBar.
using Options = std::array<bool, 4>;

ConfigOptions ToConfig(const Options& states)
{
    return {.onlineUpdate = states[0],
            .autoImeControl = states[1],
            .autoFocus = states[2],
            .noScrollBar = states[3]};
}

Options FromConfig(const ConfigOptions& options)
{
    return {options.onlineUpdate, options.autoImeControl, options.autoFocus, options.noScrollBar};
}

// The dialog over a recording applyOptions and a reporter that collects
// its reports instead of showing them.
struct SettingsFixture {
    std::vector<Options> applied;
    std::vector<QString> reports;
    bool saveFails = false;
    ErrorReporter reporter{[this](const QString& text) { reports.push_back(text); }};
    SettingsDialog dialog{[this](const ConfigOptions& options) {
                              applied.push_back(FromConfig(options));
                              if (saveFails)
                                  throw std::runtime_error("qnd.ini is read-only");
                          },
                          reporter};

    Options Boxes() const
    {
        Options states{};
        const auto boxes = dialog.optionBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            states[i] = boxes[i]->isChecked();
        return states;
    }

    // Opens the dialog as the settings button does; false when the answer
    // never ran.
    bool Open(const std::function<void(SettingsDialog&)>& answer)
    {
        return WithModalAnswer([this] { dialog.exec(); }, [&](QDialog&) { answer(dialog); });
    }
};

void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

// One box on, or one box off, at each place: a swap of any two shows.
std::vector<Options> OneDifferentEach()
{
    std::vector<Options> patterns;
    for (bool on : {true, false}) {
        for (std::size_t i = 0; i < 4; ++i) {
            Options pattern;
            pattern.fill(!on);
            pattern[i] = on;
            patterns.push_back(pattern);
        }
    }
    return patterns;
}

TEST(SettingsDialog, SetOptionsSetsTheBoxesInOrder)
{
    SettingsFixture f;
    for (const Options& pattern : OneDifferentEach()) {
        f.dialog.setOptions(ToConfig(pattern));
        EXPECT_EQ(f.Boxes(), pattern);
    }
}

// Without an update server the update box cannot be switched and OK keeps
// the setting it was given; with one again, the box shows that setting.
TEST(SettingsDialog, AnUnavailableUpdateBoxKeepsTheGivenSetting)
{
    for (bool given : {true, false}) {
        SettingsFixture f;
        QCheckBox* update = f.dialog.optionBoxes()[0];
        f.dialog.setOnlineUpdateAvailable(false);
        f.dialog.setOptions(ToConfig({given, true, false, true}));
        EXPECT_FALSE(update->isEnabled()) << given;
        EXPECT_EQ(f.Boxes(), (Options{false, true, false, true})) << given;
        EXPECT_EQ(FromConfig(f.dialog.checkedOptions()), (Options{given, true, false, true}))
            << given;

        f.dialog.setOnlineUpdateAvailable(true);
        EXPECT_TRUE(update->isEnabled()) << given;
        EXPECT_EQ(f.Boxes(), (Options{given, true, false, true})) << given;
    }
}

// OK hands over what the boxes show when it is pressed, not what setOptions
// gave them.
TEST(SettingsDialog, OkAppliesTheBoxesInOrderAndCloses)
{
    for (std::size_t i = 0; i < 4; ++i) {
        SettingsFixture f;
        f.dialog.setOptions(ToConfig({false, false, false, false}));
        EXPECT_TRUE(f.Open([&](SettingsDialog& d) {
            Click(d.optionBoxes()[i]);
            Click(d.okButton());
        }));
        Options expected{};
        expected[i] = true;
        ASSERT_EQ(f.applied.size(), 1U) << i;
        EXPECT_EQ(f.applied[0], expected) << i;
        EXPECT_FALSE(f.dialog.isVisible());
        EXPECT_TRUE(f.reports.empty());
    }
}

TEST(SettingsDialog, CancelClosesWithoutApplying)
{
    SettingsFixture f;
    f.dialog.setOptions(ToConfig({true, true, true, false}));
    EXPECT_TRUE(f.Open([](SettingsDialog& d) {
        Click(d.optionBoxes()[3]);
        Click(d.cancelButton());
    }));
    EXPECT_TRUE(f.applied.empty());
    EXPECT_FALSE(f.dialog.isVisible());
}

// The error ends at the one report; the dialog stays open for another try
// or for Cancel.
TEST(SettingsDialog, FailedSaveIsReportedOnceAndTheDialogStaysOpen)
{
    SettingsFixture f;
    f.saveFails = true;
    f.dialog.setOptions(ToConfig({true, false, true, false}));
    EXPECT_TRUE(f.Open([&](SettingsDialog& d) {
        Click(d.okButton());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(f.reports, std::vector<QString>{QStringLiteral("qnd.ini is read-only")});
        Click(d.cancelButton());
    }));
    EXPECT_EQ(f.applied, (std::vector<Options>{{true, false, true, false}}));
    EXPECT_EQ(f.reports.size(), 1U);
}

// Return and Enter answer as OK with what the boxes show, Escape as CANCEL,
// also while a box has the focus: OK and CANCEL take none, so these keys
// are the keyboard's only way out of the dialog.
TEST(SettingsDialog, ReturnAndEnterAnswerOkAndEscapeCancel)
{
    struct KeyCase {
        Qt::Key key;
        bool focusBox;
        bool applies;
    };
    for (const KeyCase c :
         {KeyCase{Qt::Key_Return, false, true}, KeyCase{Qt::Key_Enter, true, true},
          KeyCase{Qt::Key_Escape, false, false}, KeyCase{Qt::Key_Escape, true, false}}) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.focusBox ? " on a box" : ""));
        SettingsFixture f;
        f.dialog.setOptions(ToConfig({false, true, false, true}));
        EXPECT_TRUE(f.Open([&](SettingsDialog& d) {
            d.optionBoxes()[0]->setChecked(true);
            if (c.focusBox)
                d.optionBoxes()[1]->setFocus();
            PressKey(d, c.key);
            EXPECT_FALSE(d.isVisible());
            if (d.isVisible())
                Click(d.cancelButton());
        }));
        if (c.applies)
            EXPECT_EQ(f.applied, (std::vector<Options>{{true, true, false, true}}));
        else
            EXPECT_TRUE(f.applied.empty());
    }
}

TEST(SettingsDialog, TabGoesThroughTheBoxesAndSpaceTogglesTheFocusedOne)
{
    SettingsFixture f;
    f.dialog.setOptions(ToConfig({false, false, false, false}));
    EXPECT_TRUE(f.Open([&](SettingsDialog& d) {
        const auto boxes = d.optionBoxes();
        boxes[0]->setFocus();
        for (std::size_t step = 1; step <= 4; ++step) {
            PressKey(d, Qt::Key_Tab);
            EXPECT_EQ(d.focusWidget(), boxes[step % 4]) << "after Tab " << step;
        }
        PressKey(d, Qt::Key_Tab);
        PressKey(d, Qt::Key_Tab);
        ASSERT_EQ(d.focusWidget(), boxes[2]);
        PressKey(d, Qt::Key_Space);
        EXPECT_EQ(f.Boxes(), (Options{false, false, true, false}));
        PressKey(d, Qt::Key_Space);
        EXPECT_EQ(f.Boxes(), (Options{false, false, false, false}));
        Click(d.cancelButton());
    }));
}

class WatchedSettings : public SettingsDialog {
public:
    explicit WatchedSettings(const ErrorReporter& reporter)
        : SettingsDialog([](const ConfigOptions&) {}, reporter)
    {
    }
    int moves = 0;

protected:
    void startMove() override { ++moves; }
};

// A drag from the strip moves the dialog, a click alone never does.
TEST(SettingsDialog, LeftDragFromTheTitleStripStartsAMoveAndAClickDoesNot)
{
    const struct {
        Qt::MouseButton button;
        QPoint at;
        bool moves;
    } cases[] = {
        {Qt::LeftButton, {0, 20}, true},     {Qt::LeftButton, {459, 20}, true},
        {Qt::LeftButton, {200, 3}, true},    {Qt::LeftButton, {0, 21}, false},
        {Qt::LeftButton, {200, 150}, false}, {Qt::RightButton, {200, 3}, false},
    };
    const ErrorReporter reporter([](const QString&) {});
    for (const auto& c : cases) {
        WatchedSettings dialog(reporter);
        QTest::mousePress(&dialog, c.button, {}, c.at);
        QTest::mouseRelease(&dialog, c.button, {}, c.at);
        QTest::mouseMove(&dialog, c.at + QPoint(1, 0));
        EXPECT_EQ(dialog.moves, 0) << "a click at " << c.at.x() << ", " << c.at.y();

        QTest::mousePress(&dialog, c.button, {}, c.at);
        QTest::mouseMove(&dialog, c.at + QPoint(1, 0));
        QTest::mouseRelease(&dialog, c.button, {}, c.at + QPoint(1, 0));
        EXPECT_EQ(dialog.moves, c.moves ? 1 : 0) << "a drag from " << c.at.x() << ", " << c.at.y();
    }
}

// The main window opens the dialog with QDialog::exec, not through a
// function of ours: the first showing is still centred on the screen, not
// over the main window, and later ones keep the place the user left it at.
TEST(SettingsDialog, OpensCentredOnTheScreenThenWhereItWasLeft)
{
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 120, 80);
    mainWindow.show();
    std::vector<QPoint> places;
    const ErrorReporter reporter([](const QString&) {});
    SettingsDialog dialog([](const ConfigOptions&) {}, reporter, &mainWindow);
    const auto open = [&](const std::function<void(SettingsDialog&)>& then) {
        WithModalAnswer([&] { dialog.exec(); },
                        [&](QDialog&) {
                            places.push_back(dialog.pos());
                            then(dialog);
                            Click(dialog.cancelButton());
                        });
    };
    open([](SettingsDialog& d) {
        // As a drag does it: through the window system, not QWidget::move.
        d.windowHandle()->setPosition(23, 29);
        QCoreApplication::processEvents();
    });
    open([](SettingsDialog&) {});
    const QRect screen = mainWindow.screen()->geometry();
    ASSERT_EQ(places.size(), 2U);
    EXPECT_EQ(places[0], QPoint(screen.x() + (screen.width() - 460) / 2,
                                screen.y() + (screen.height() - 200) / 2));
    EXPECT_EQ(places[1], QPoint(23, 29));
}

TEST(SettingsDialog, ShowsItsBackgroundAroundTheBoxes)
{
    SettingsFixture f;
    const QImage shown = f.dialog.grab().toImage();
    const struct {
        int x;
        int y;
        Color color;
    } pixels[] = {
        {100, 10, 0x778082},  {100, 20, 0x000000},  {10, 100, 0xD4E2E5}, // strip, body
        {400, 60, 0xD4E2E5},  {250, 150, 0xD4E2E5}, // right of, under the boxes
        {260, 175, 0xC4D4D6}, {360, 175, 0xC4D4D6}, // OK and Cancel
    };
    for (const auto& p : pixels)
        EXPECT_EQ(PixelAt(shown, p.x, p.y), p.color) << p.x << ", " << p.y;
}

} // namespace
} // namespace qnd::test
