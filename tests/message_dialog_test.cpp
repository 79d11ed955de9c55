// The message dialog: its answers, its buttons, its message, its drag strip
// and place, and the pictures both dialogs are drawn from.
#include <dialogs/message_dialog.h>
#include <update_progress/update_progress_dialog.h>

#include <platform/speed_button.h>

#include "support/pixels.h"
#include "support/test_support.h"
#include "support/widgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qnd::test {

// The smallest box around the pixels within area whose colour passes the
// test; empty when there are none.
QRect BoxWhere(const QImage& image, const QRect& area, const std::function<bool(Color)>& test)
{
    // QRect edges are inclusive, so both loops run to bottom() and right() with <=. The box starts
    // null, and uniting a null QRect with a one-pixel rectangle gives that rectangle. An empty
    // area skips the loops and returns the null box, which isEmpty() reports.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(PixelAt(image, x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Matches one exact colour. Blended pixels at the edges of anti-aliased text do not count here, so
// callers that want those use BoxWhere with a test of their own.
QRect InkBox(const QImage& image, const QRect& area, Color color)
{
    return BoxWhere(image, area, [color](Color c) { return c == color; });
}

namespace {

// The button sets by the numbers callers pass.
constexpr std::uint16_t kOkOnly = 4;
// 12 is 4 plus 8. The added 8 is bit 3, the one that brings up Cancel.
constexpr std::uint16_t kOkCancel = 12;
// These are 0xBBGGRR values, so the body has blue D4, green E2 and red E5.
constexpr Color kBody = 0xD4E2E5;
constexpr Color kTitleBand = 0x778082;
constexpr Color kFace = 0xC4D4D6;

// Built at the first call and kept, so the returned reference stays valid for the whole run. The
// text is Shift-JIS and holds a CR LF, which the label shows as one line break.
const std::string& UpdateQuestion()
{
    static const std::string text =
        Sjis("最新のカードデータが存在します。\r\nアップデートを行いますか？");
    return text;
}

// Shows the message and answers it; the dialog's result, or nothing when
// the answer never ran.
std::optional<std::uint16_t> Answer(MessageDialog& dialog, std::uint16_t buttons,
                                    const std::function<void(MessageDialog&)>& answer)
{
    // showMessage returns after the dialog has closed, so the answer has to run from inside that
    // call. This value is written when the call returns, and is handed on if the answer ran.
    std::uint16_t result = 0;
    const bool answered = WithModalAnswer(
        [&] {
            // Casting from a raw number lets the tests pass values such as 0xFFF7 as well as the
            // named button sets.
            result = static_cast<std::uint16_t>(dialog.showMessage(
                UpdateQuestion(), MessageKind::Info, static_cast<ButtonSet>(buttons)));
        },
        [&](QDialog&) { answer(dialog); });
    // An empty optional equals no number, so comparing it with an expected 1 or 2 fails instead of
    // passing on a leftover value.
    if (!answered)
        return std::nullopt;
    return result;
}

// One way of closing the dialog. The function runs while the dialog is open and must close it;
// expected is 1 for OK and 2 for Cancel.
struct ResultCase {
    const char* what;
    std::uint16_t buttons;
    std::function<void(MessageDialog&)> answer;
    std::uint16_t expected;
};

TEST(MessageDialog, EachWayOfClosingGivesItsResult)
{
    // The inner lambda copies k because it is stored in the table and runs long after this call
    // has returned.
    const auto key = [](Qt::Key k) { return [k](MessageDialog& d) { PressKey(d, k); }; };
    // Takes a pointer to the getter, not to a button, so the table can be built before the dialog
    // exists. The button is looked up on the dialog passed in at the moment of the click.
    const auto click = [](SpeedButton* (MessageDialog::*button)() const) {
        return [button](MessageDialog& d) { QTest::mouseClick((d.*button)(), Qt::LeftButton); };
    };
    // Escape gives 2 even when Cancel is hidden, so the result does not depend on which buttons
    // show. The last two rows close through QWindow and through QWidget, and both count as Cancel.
    const ResultCase cases[] = {
        {"Return", kOkCancel, key(Qt::Key_Return), 1},
        {"keypad Enter", kOkCancel, key(Qt::Key_Enter), 1},
        {"Return with OK alone", kOkOnly, key(Qt::Key_Return), 1},
        {"Escape", kOkCancel, key(Qt::Key_Escape), 2},
        {"Escape with Cancel hidden", kOkOnly, key(Qt::Key_Escape), 2},
        {"click on OK", kOkCancel, click(&MessageDialog::okButton), 1},
        {"click on Cancel", kOkCancel, click(&MessageDialog::cancelButton), 2},
        {"closed by the window system", kOkCancel,
         [](MessageDialog& d) { d.windowHandle()->close(); }, 2},
        {"closed by the program", kOkOnly, [](MessageDialog& d) { d.close(); }, 2},
    };
    // One dialog serves all the cases, so a result left from an earlier row would show: the first
    // Escape follows three rows that ended with 1.
    MessageDialog dialog;
    for (const ResultCase& c : cases) {
        EXPECT_EQ(Answer(dialog, c.buttons, c.answer), c.expected) << c.what;
        EXPECT_FALSE(dialog.isVisible()) << c.what;
    }
}

TEST(MessageDialog, OtherKeysDoNothing)
{
    MessageDialog dialog;
    // The checks sit inside the answer because the dialog has to be open for them. Space and Tab
    // are listed because in an ordinary Qt dialog they press the focused button and move the
    // focus. The closing Return is needed to let showMessage return.
    const auto result = Answer(dialog, kOkCancel, [](MessageDialog& d) {
        for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Tab, Qt::Key_1})
            PressKey(d, key);
        EXPECT_TRUE(d.isVisible());
        PressKey(d, Qt::Key_Return);
    });
    // A 1 shows that the dialog was still waiting when Return came; had an earlier key closed it
    // as Cancel, this would be 2.
    EXPECT_EQ(result, 1);
}

// The result is set to Cancel at each showing, so an OK does not carry over.
TEST(MessageDialog, EachShowingStartsFromCancel)
{
    MessageDialog dialog;
    // Results alternate 1, 2, 1, 2, so both Cancels come straight after an OK and would read 1 if
    // it were kept. The last showing is closed without a key.
    EXPECT_EQ(Answer(dialog, kOkCancel, [](MessageDialog& d) { PressKey(d, Qt::Key_Return); }), 1);
    EXPECT_EQ(Answer(dialog, kOkCancel, [](MessageDialog& d) { PressKey(d, Qt::Key_Escape); }), 2);
    EXPECT_EQ(Answer(dialog, kOkCancel, [](MessageDialog& d) { PressKey(d, Qt::Key_Return); }), 1);
    EXPECT_EQ(Answer(dialog, kOkOnly, [](MessageDialog& d) { d.close(); }), 2);
}

// Only bit 3 shows Cancel; OK always shows. The visibility stays until the
// next showing.
TEST(MessageDialog, CancelShowsForBitThreeOnly)
{
    const struct {
        std::uint16_t buttons;
        // 0xFFF7 has all sixteen bits set but bit 3, so Cancel stays hidden. 8 and 0 lack bit 2,
        // yet OK is still expected.
        bool cancelShown;
    } cases[] = {{4, false}, {12, true}, {8, true}, {0, false}, {0xFFF7, false}, {0xFFFF, true}};
    MessageDialog dialog;
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so the check below fails if the answer never
        // runs.
        bool shownWhileOpen = !c.cancelShown;
        Answer(dialog, c.buttons, [&](MessageDialog& d) {
            shownWhileOpen = d.cancelButton()->isVisible();
            EXPECT_TRUE(d.okButton()->isVisible()) << c.buttons;
            PressKey(d, Qt::Key_Escape);
        });
        EXPECT_EQ(shownWhileOpen, c.cancelShown) << c.buttons;
        // The dialog is closed by now, which makes isVisible() false for its children whatever
        // their own state. isHidden() reports the button's own setting and can still be read.
        EXPECT_EQ(!dialog.cancelButton()->isHidden(), c.cancelShown) << c.buttons;
    }
}

// The update's question: two lines, each centred in the label, from its top.
TEST(MessageDialog, CrLfMessageShowsAsTwoCentredLines)
{
    const QString first = QString::fromUtf8("最新のカードデータが存在します。");
    const QString second = QString::fromUtf8("アップデートを行いますか？");
    MessageDialog dialog;
    QImage shown;
    Answer(dialog, kOkCancel, [&](MessageDialog& d) {
        // The picture has to be taken before Return closes the dialog.
        shown = d.grab().toImage();
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.messageLabel()->text(), first + QLatin1Char('\n') + second);
    ASSERT_FALSE(shown.isNull());

    // The label's rectangle is applied to the grabbed image as it stands, which holds at a device
    // pixel ratio of 1.
    const QRect label = dialog.messageLabel()->geometry();
    const QFontMetrics metrics(dialog.messageLabel()->font());
    const int lineHeight = metrics.lineSpacing();
    // Two bands, one line spacing high and as wide as the label, the second starting where the
    // first ends.
    const QRect lines[] = {{label.left(), label.top(), label.width(), lineHeight},
                           {label.left(), label.top() + lineHeight, label.width(), lineHeight}};
    const QString texts[] = {first, second};
    // Anti-aliased text: whatever is not the label's background is ink.
    const auto ink = [&](const QRect& area) {
        return BoxWhere(shown, area, [](Color c) { return c != kBody; });
    };
    for (int i = 0; i < 2; ++i) {
        const QRect inked = ink(lines[i]);
        ASSERT_FALSE(inked.isEmpty()) << "line " << i;
        const int width = metrics.horizontalAdvance(texts[i]);
        const int left = label.left() + (label.width() - width) / 2;
        // A glyph may reach a pixel past its advance.
        EXPECT_GE(inked.left(), left - 1) << "line " << i;
        EXPECT_LE(inked.right(), left + width + 1) << "line " << i;
        // Compares the empty columns left and right of the ink. Up to 4 pixels of difference are
        // allowed, since glyphs need not fill their advance on both sides.
        EXPECT_LE(std::abs((inked.left() - label.left()) - (label.right() - inked.right())), 4)
            << "line " << i << " is not centred";
    }
    // The rest of the label. Ink here would mean a third line, for instance from CR and LF counted
    // as two breaks.
    const QRect belowLines(label.left(), label.top() + 2 * lineHeight, label.width(),
                           label.height() - 2 * lineHeight);
    EXPECT_TRUE(ink(belowLines).isEmpty()) << "ink below the second line";
}

TEST(MessageDialog, ShowsItsBackgroundAndButtonFaces)
{
    MessageDialog dialog;
    // Filled in order: Failure and Info with both buttons, then OK alone.
    std::vector<QImage> shown;
    const auto grabAndClose = [&](MessageDialog& d) {
        shown.push_back(d.grab().toImage());
        PressKey(d, Qt::Key_Escape);
    };
    for (MessageKind kind : {MessageKind::Failure, MessageKind::Info}) {
        // Calls showMessage directly because Answer passes MessageKind::Info whatever the case.
        WithModalAnswer([&] { dialog.showMessage(UpdateQuestion(), kind, ButtonSet::OkCancel); },
                        [&](QDialog&) { grabAndClose(dialog); });
    }
    Answer(dialog, kOkOnly, grabAndClose);
    ASSERT_EQ(shown.size(), 3U);
    // References into the vector are taken after the last push_back, since growth would leave them
    // dangling.
    const QImage& withCancel = shown[0];
    const QImage& okOnly = shown[2];

    EXPECT_EQ(withCancel, shown[1]) << "the message kind changes what shows";
    EXPECT_EQ(PixelAt(withCancel, 40, 10), kTitleBand);
    EXPECT_EQ(PixelAt(withCancel, 300, 5), kTitleBand);
    EXPECT_EQ(PixelAt(withCancel, 10, 20), 0x000000u) << "line under the title strip";
    EXPECT_EQ(PixelAt(withCancel, 10, 60), kBody);
    EXPECT_EQ(PixelAt(withCancel, 160, 110), kBody);
    EXPECT_EQ(PixelAt(withCancel, 140, 98), kFace) << "OK";
    // The same point is read again below with Cancel hidden, where it must give the body colour.
    EXPECT_EQ(PixelAt(withCancel, 240, 98), kFace) << "Cancel";
    EXPECT_EQ(PixelAt(okOnly, 140, 98), kFace) << "OK";
    EXPECT_EQ(PixelAt(okOnly, 240, 98), kBody) << "a hidden Cancel leaves the bare body";
}

class WatchedDialog : public MessageDialog {
public:
    int moves = 0;

protected:
    // Counts the request and does not call the base, so no real window move begins during the
    // test.
    void startMove() override { ++moves; }
};

// The strip is the title strip with its bottom line, rows 0 to 20. A left
// press there moves the dialog once the pointer moves with the button held;
// a click alone never does.
TEST(MessageDialog, LeftDragFromTheTitleStripStartsAMoveAndAClickDoesNot)
{
    // The columns run from 0 to 329 and the strip ends at row 20, so (0, 20) and (329, 20) lie
    // just inside and (0, 21) just outside.
    const struct {
        Qt::MouseButton button;
        QPoint at;
        bool moves;
    } cases[] = {
        {Qt::LeftButton, {0, 20}, true},     {Qt::LeftButton, {329, 20}, true},
        {Qt::LeftButton, {165, 1}, true},    {Qt::LeftButton, {0, 21}, false},
        {Qt::LeftButton, {100, 60}, false},  {Qt::RightButton, {10, 10}, false},
        {Qt::MiddleButton, {10, 10}, false},
    };
    for (const auto& c : cases) {
        // A fresh dialog per case starts the count at 0. It is not shown; the events go straight
        // to the widget.
        WatchedDialog dialog;
        QTest::mousePress(&dialog, c.button, {}, c.at);
        QTest::mouseRelease(&dialog, c.button, {}, c.at);
        // Moving after the release must not start a drag, so the press has to be forgotten when
        // the button goes up.
        QTest::mouseMove(&dialog, c.at + QPoint(3, 2));
        EXPECT_EQ(dialog.moves, 0) << "a click at " << c.at.x() << ", " << c.at.y();

        QTest::mousePress(&dialog, c.button, {}, c.at);
        QTest::mouseMove(&dialog, c.at + QPoint(3, 2));
        // A second move in the same drag must not start another, hence the expected count of 1 and
        // not 2.
        QTest::mouseMove(&dialog, c.at + QPoint(6, 4));
        QTest::mouseRelease(&dialog, c.button, {}, c.at + QPoint(6, 4));
        EXPECT_EQ(dialog.moves, c.moves ? 1 : 0) << "a drag from " << c.at.x() << ", " << c.at.y();
    }
}

// Qt would centre the dialog over its parent at every showing.
TEST(MessageDialog, OpensCentredOnTheScreenThenWhereItWasLeft)
{
    QWidget mainWindow;
    // A small parent in the corner keeps its own centre away from the screen's, so centring on the
    // wrong one shows.
    mainWindow.setGeometry(0, 0, 120, 80);
    mainWindow.show();
    MessageDialog dialog(&mainWindow);
    const QRect screen = mainWindow.screen()->geometry();
    // The dialog is 330 by 120. On an 800 by 600 screen at the origin this gives (235, 240).
    const QPoint centred(screen.x() + (screen.width() - 330) / 2,
                         screen.y() + (screen.height() - 120) / 2);

    QPoint first;
    Answer(dialog, kOkOnly, [&](MessageDialog& d) {
        first = d.pos();
        // As a drag does it: through the window system, not QWidget::move.
        d.windowHandle()->setPosition(37, 41);
        // The new position reaches the widget as an event, so it has to be handled before the
        // dialog closes.
        QCoreApplication::processEvents();
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(first, centred);

    QPoint second;
    Answer(dialog, kOkOnly, [&](MessageDialog& d) {
        second = d.pos();
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(second, QPoint(37, 41));
}

// --- The dialogs' pictures ------------------------------------------------

QImage Artwork(const char* name)
{
    // An unknown name gives a null image of size 0 by 0, which the size checks in the tests catch.
    return QImage(QString(":/artwork/%1.png").arg(QLatin1String(name)));
}

struct PixelCase {
    int x;
    int y;
    Color color;
};

void ExpectPixels(const QImage& image, std::initializer_list<PixelCase> pixels, const char* what)
{
    // EXPECT_EQ does not stop the test, so one run lists all the wrong pixels of a picture.
    for (const PixelCase& p : pixels)
        EXPECT_EQ(PixelAt(image, p.x, p.y), p.color) << what << " at " << p.x << ", " << p.y;
}

TEST(DialogArtwork, MessageDialogBackground)
{
    const QImage image = Artwork("dlgbase");
    ASSERT_EQ(image.size(), QSize(330, 120));
    ExpectPixels(image,
                 {
                     {0, 0, 0x000000},
                     {329, 119, 0x000000}, // outer frame
                     {5, 1, 0x92999B},
                     {1, 60, 0x92999B}, // light top and left line
                     {5, 10, 0x778082},
                     {328, 60, 0x778082}, // title strip, grey frame
                     {60, 118, 0x778082},
                     {60, 20, 0x000000},
                     {2, 60, 0x000000}, // the body's frame
                     {327, 60, 0x000000},
                     {60, 117, 0x000000},
                     {60, 21, 0xDDE8EA},
                     {3, 60, 0xDDE8EA}, // highlight
                     {4, 22, 0xD4E2E5},
                     {326, 116, 0xD4E2E5}, // the body
                 },
                 "dlgbase");
    const QRect strip(0, 0, 330, 21);
    const QRect letters = InkBox(image, strip, 0xB8C6C9);
    const QRect outline = InkBox(image, strip, 0x6E7678);
    EXPECT_FALSE(letters.isEmpty());
    // A QRect made from two points includes both, so the title must lie within columns 129 to 200
    // and rows 8 to 14.
    EXPECT_TRUE(QRect(QPoint(129, 8), QPoint(200, 14)).contains(letters | outline));
    EXPECT_TRUE(outline.contains(letters)) << "the letters lie inside their outline";
}

TEST(DialogArtwork, SettingsDialogBackground)
{
    const QImage image = Artwork("subbase");
    ASSERT_EQ(image.size(), QSize(460, 200));
    ExpectPixels(image,
                 {
                     {0, 0, 0x000000},
                     {459, 199, 0x000000},
                     {100, 199, 0x000000},
                     {100, 1, 0x92999B},
                     {100, 10, 0x778082},
                     {100, 20, 0x000000},
                     {100, 21, 0xDDE8EA},
                     {100, 22, 0xD4E2E5},
                     {2, 100, 0x000000},
                     {457, 100, 0x000000},
                     {100, 197, 0x000000},
                     {100, 198, 0x778082},
                     {254, 169, 0x000000},
                     {343, 181, 0x000000},
                     {300, 175, 0xC4D4D6},
                     {349, 169, 0x000000},
                     {438, 181, 0x000000},
                     {400, 175, 0xC4D4D6},
                 },
                 "subbase");
    const QRect boxes(QPoint(24, 48), QPoint(368, 136));
    // The two are equal once the body colour reaches all four sides of the area.
    EXPECT_EQ(InkBox(image, boxes, 0xD4E2E5), boxes) << "the body behind the check boxes";
    const QRect title = InkBox(image, QRect(0, 0, 460, 21), 0xB8C6C9);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(QRect(QPoint(9, 7), QPoint(66, 17)).contains(title));
}

// One pair of faces serves both dialogs' 90 x 13 buttons.
TEST(DialogArtwork, ButtonFaces)
{
    const struct {
        const char* name;
        Color ink;
        QRect letters;
    } faces[] = {{"btn_ok", 0x000000, QRect(QPoint(41, 5), QPoint(50, 9))},
                 {"btn_cancel", 0x738CD0, QRect(QPoint(29, 5), QPoint(62, 9))}};
    for (const auto& face : faces) {
        const QImage image = Artwork(face.name);
        // The button fills columns 1 to 90 and rows 1 to 13, which is 90 by 13. That leaves a
        // margin of 1 pixel at the left and top and 3 at the right and bottom.
        ASSERT_EQ(image.size(), QSize(94, 17)) << face.name;
        ExpectPixels(image,
                     {
                         {0, 0, 0xFF00FF},
                         {93, 16, 0xFF00FF},
                         {91, 5, 0xFF00FF}, // margins
                         {1, 1, 0xD4E2E5},
                         {90, 1, 0xD4E2E5}, // corners
                         {1, 13, 0xD4E2E5},
                         {90, 13, 0xD4E2E5},
                         {2, 1, 0x000000},
                         {1, 7, 0x000000}, // outline
                         {90, 7, 0x000000},
                         {45, 13, 0x000000},
                         {2, 2, 0xD0DDDE},
                         {45, 2, 0xD0DDDE},
                         {2, 7, 0xD0DDDE}, // bevel
                         {10, 7, 0xC4D4D6},
                         {80, 10, 0xC4D4D6}, // face
                     },
                     face.name);
        // Inside the outline only the word has the ink's colour.
        const QRect ink = InkBox(image, QRect(QPoint(2, 2), QPoint(89, 12)), face.ink);
        // OK's letters are black like the outline, so the search keeps to columns 2 to 89 and rows
        // 2 to 12. With the outline included, the box would grow to the whole button.
        EXPECT_FALSE(ink.isEmpty()) << face.name;
        EXPECT_TRUE(face.letters.contains(ink)) << face.name;
    }
}

// The update's progress window: CANCEL, Escape and closing it from the
// window system each ask to stop once, and it stays until whoever runs the
// transfer hides it; other keys do nothing.
TEST(ProgressWindow, EveryWayOfStoppingAsksOnceAndTheWindowStays)
{
    UpdateProgressDialog progress;
    int requests = 0;
    QObject::connect(&progress, &UpdateProgressDialog::cancelRequested, [&] { ++requests; });
    progress.setMessage(Sjis("ex_list.csv を受信しています（2/4）\r\n1,279 / 2,555 バイト"));
    progress.show();
    // The keys below are sent to windowHandle(), which exists once the window has been shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    EXPECT_EQ(progress.messageLabel()->text(),
              QString::fromUtf8("ex_list.csv を受信しています（2/4）\n1,279 / 2,555 バイト"));
    EXPECT_TRUE(progress.cancelButton()->isVisible());
    // Centred across the window: (330 - 90) / 2 is 120.
    EXPECT_EQ(progress.cancelButton()->geometry(), QRect(120, 92, 90, 13));
    EXPECT_EQ(progress.size(), QSize(330, 120));

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Return", [&] { QTest::keyClick(progress.windowHandle(), Qt::Key_Return); }},
        {"CANCEL", [&] { QTest::mouseClick(progress.cancelButton(), Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(progress.windowHandle(), Qt::Key_Escape); }},
        {"closed by the window system", [&] { progress.windowHandle()->close(); }},
    };
    // A running total, as the count is not reset between ways: 0 after Return, then 1, 2 and 3.
    int expected = 0;
    for (const auto& [what, way] : ways) {
        way();
        // Wrapped in string_view to compare the text; == on two char pointers would compare
        // addresses.
        if (std::string_view(what) != "Return")
            ++expected;
        EXPECT_EQ(requests, expected) << what;
        // Holds after windowHandle()->close() too, so the close request must be refused and turned
        // into a cancel request.
        EXPECT_TRUE(progress.isVisible()) << what;
    }
}

} // namespace
} // namespace qnd::test
