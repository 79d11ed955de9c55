// The result grid on screen: which rows it paints and how, and how clicks,
// keys and the wheel move its current row.

#include <main_window/result_grid.h>
#include <main_window/result_row.h>

#include <carddata/cardrecord.h>
#include <support/card_fields.h>
#include <support/pixels.h>
#include <support/test_support.h>
#include <support/widgets.h>
#include <text/commatext.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::PixelAt;
using test::Sjis;

using test::kFamily;

constexpr Color kFill = 0xC4D4D6;
constexpr Color kSelectedFill = 0x8D989A;
constexpr int kRowHeight = 36;
constexpr int kGridWidth = 216;
constexpr int kGridHeight = 375;
constexpr int kRowsInView = 11;     // rows the 375 pixels show, one of them cut off
constexpr int kFullRowsInView = 10; // a page
constexpr int kLineCount = 30;
// A column of each row left of its first text, plain fill from top to bottom
// except where the focus rectangle runs.
constexpr int kMarginX = 3;

// A card line with number no + 1 and a short Japanese name.
std::string CardLine(int index)
{
    return test::CardFields()
        .Set(kFieldNo, std::to_string(index + 1))
        .Set(kFieldRarity, "1")
        .Set(kFieldName, Sjis("札") + std::to_string(index + 1))
        .Line();
}

LineList CardLines(int count)
{
    LineList lines;
    for (int i = 0; i < count; ++i)
        lines.Add(CardLine(i));
    return lines;
}

std::vector<int> Signalled(const QSignalSpy& spy)
{
    std::vector<int> rows;
    for (const QList<QVariant>& call : spy)
        rows.push_back(call.at(0).toInt());
    return rows;
}

std::vector<int> SignalFor(int from, int to)
{
    return from == to ? std::vector<int>{} : std::vector<int>{to};
}

// The grid, counting the rows it paints.
class CountingGrid : public ResultGrid {
public:
    using ResultGrid::ResultGrid;

    void ClearCounts()
    {
        calls = 0;
        rows.clear();
    }

    int calls = 0;
    std::set<int> rows;

protected:
    void paintRow(QPainter& painter, const QRect& cell, int row) override
    {
        ++calls;
        rows.insert(row);
        ResultGrid::paintRow(painter, cell, row);
    }
};

// A window with a keyword box and the grid at the size the main window gives
// it, filled the way a search fills it: the "none" row first, then the rows.
class ShownGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(260, 420);
        other_ = new QLineEdit(window_.get());
        other_->setGeometry(0, 390, 200, 20);
        lines_ = CardLines(kLineCount);
        NewGrid();
        window_->show();
        window_->activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != window_.get(); ++i)
            QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window_.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Replaces the grid with a fresh one, so that no wheel remainder or
    // scroll position carries over from an earlier case.
    void NewGrid()
    {
        delete grid_;
        grid_ = new CountingGrid(kFamily, window_.get());
        grid_->setGeometry(0, 0, kGridWidth, kGridHeight);
        grid_->showNoneRow();
        grid_->showRows(lines_);
        grid_->show();
        QApplication::processEvents();
    }

    void FocusGrid(bool onGrid)
    {
        if (onGrid)
            grid_->setFocus();
        else
            other_->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(grid_->hasFocus(), onGrid);
    }

    QImage Shot() const { return grid_->viewport()->grab().toImage(); }

    // The fill of each pixel row in the margin column, from the top.
    std::vector<Color> MarginColumn(const QImage& shot, int height) const
    {
        std::vector<Color> column;
        for (int y = 0; y < height; ++y)
            column.push_back(PixelAt(shot, kMarginX, y));
        return column;
    }

    void Wheel(int delta)
    {
        const QPointF at(50, 50);
        QWheelEvent wheel(at, grid_->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid_->viewport(), &wheel);
        EXPECT_TRUE(wheel.isAccepted()) << "the wheel reaches no other widget";
    }

    std::unique_ptr<QWidget> window_;
    QLineEdit* other_ = nullptr;
    CountingGrid* grid_ = nullptr;
    LineList lines_;
};

TEST_F(ShownGrid, NoneRowIsPlainGridColour)
{
    const LineList empty;
    struct NoneCase {
        const char* what;
        bool fromEmptyList;
    };
    for (const NoneCase& c :
         {NoneCase{"ShowNoneRow", false}, NoneCase{"empty result list", true}}) {
        grid_->showNoneRow();
        if (c.fromEmptyList)
            grid_->showRows(empty);
        EXPECT_EQ(grid_->rowCount(), 1) << c.what;
        EXPECT_EQ(grid_->cellText(0), kNoResultsRow) << c.what;
        EXPECT_EQ(grid_->currentRow(), 0) << c.what;

        // The current "none" row has neither text nor the darker fill, and
        // the empty grid below it is the same colour.
        const QImage shot = Shot();
        ASSERT_EQ(shot.size(), QSize(kGridWidth, kGridHeight));
        int others = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                others += PixelAt(shot, x, y) != kFill;
        EXPECT_EQ(others, 0) << c.what;
    }
}

TEST_F(ShownGrid, CurrentRowIsDarkAndRowsAre36PixelsApart)
{
    for (int current : {0, 1, 2}) {
        grid_->setCurrentRow(current);
        const std::vector<Color> column = MarginColumn(Shot(), 4 * kRowHeight);
        for (int y = 0; y < 4 * kRowHeight; ++y) {
            const Color expected = y / kRowHeight == current ? kSelectedFill : kFill;
            ASSERT_EQ(column[y], expected) << "current row " << current << ", y " << y;
        }
    }
}

TEST_F(ShownGrid, MovingTheRowRepaintsTheOldAndTheNewRow)
{
    grid_->setCurrentRow(2);
    QApplication::processEvents();
    grid_->ClearCounts();
    grid_->setCurrentRow(5);
    QApplication::processEvents();
    EXPECT_EQ(grid_->rows, (std::set<int>{2, 5}));
}

TEST_F(ShownGrid, RefillKeepsNoCopiesAndPaintsOnlyTheRowsInView)
{
    LineList many;
    many.Reserve(100000);
    for (int i = 0; i < 100000; ++i)
        many.Add(std::string(lines_.Get(static_cast<std::size_t>(i % kLineCount))));
    grid_->showNoneRow();
    grid_->showRows(many);
    ASSERT_EQ(grid_->rowCount(), 100000);
    // The cells are the list's own lines, not copies of them.
    EXPECT_EQ(grid_->cellText(99999).data(), many.Get(99999).data());
    EXPECT_EQ(grid_->cellText(0).data(), many.Get(0).data());

    struct ViewCase {
        int row;
        int firstInView;
    };
    for (const ViewCase& c : {ViewCase{0, 0}, ViewCase{99999, 99999 - kRowsInView + 1}}) {
        grid_->setCurrentRow(c.row);
        QApplication::processEvents();
        grid_->ClearCounts();
        Shot();
        EXPECT_LE(grid_->calls, kRowsInView) << "row " << c.row;
        ASSERT_FALSE(grid_->rows.empty());
        EXPECT_GE(*grid_->rows.begin(), c.firstInView) << "row " << c.row;
        EXPECT_LE(*grid_->rows.rbegin(), c.firstInView + kRowsInView - 1) << "row " << c.row;
        EXPECT_TRUE(grid_->rows.count(c.row)) << "the current row is in view";
        EXPECT_TRUE(grid_->rowRect(99999 - c.row).isEmpty()) << "the other end is out of view";
    }
}

TEST_F(ShownGrid, RowsPastTheListsEndReadAsNone)
{
    LineList three = CardLines(3);
    grid_->showNoneRow();
    grid_->showRows(three);
    three.Truncate(1); // the list changes before the grid is refilled
    ASSERT_EQ(grid_->rowCount(), 3);
    EXPECT_EQ(grid_->cellText(0), three.Get(0));
    for (int row : {1, 2, 3, -1})
        EXPECT_EQ(grid_->cellText(row), kNoResultsRow) << "row " << row;

    // Painting them reads nothing past the end and shows plain rows.
    const QImage shot = Shot();
    for (int y = kRowHeight; y < 3 * kRowHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x)
            ASSERT_EQ(PixelAt(shot, x, y), kFill) << x << ", " << y;
}

TEST_F(ShownGrid, ShowNoneRowSignalsRowZeroAndRefillKeepsTheTop)
{
    grid_->setCurrentRow(25);
    ASSERT_GT(grid_->verticalScrollBar()->value(), 0);

    QSignalSpy spy(grid_, &ResultGrid::currentRowChanged);
    grid_->showNoneRow();
    grid_->showNoneRow(); // from row 0 as well
    EXPECT_EQ(Signalled(spy), (std::vector<int>{0, 0}));

    // The search shows row 0 itself: the refill signals nothing, and the
    // list is at its first row even though it was scrolled before.
    spy.clear();
    grid_->showRows(lines_);
    QApplication::processEvents();
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(grid_->currentRow(), 0);
    EXPECT_EQ(grid_->verticalScrollBar()->value(), 0);
    EXPECT_EQ(PixelAt(Shot(), kMarginX, 5), kSelectedFill);
}

TEST_F(ShownGrid, SetRowClampsAndSignalsChanges)
{
    struct SetCase {
        int from;
        int to;
        int expected;
    };
    const LineList five = CardLines(5);
    for (const SetCase& c : {SetCase{0, 7, 7}, SetCase{7, 7, 7}, SetCase{3, 100, kLineCount - 1},
                             SetCase{3, -5, 0}, SetCase{0, kLineCount - 1, kLineCount - 1}}) {
        grid_->setCurrentRow(c.from);
        QSignalSpy spy(grid_, &ResultGrid::currentRowChanged);
        grid_->setCurrentRow(c.to);
        EXPECT_EQ(grid_->currentRow(), c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ(Signalled(spy), SignalFor(c.from, c.expected)) << c.from << " -> " << c.to;
        const QRect cell = grid_->rowRect(c.expected);
        EXPECT_TRUE(grid_->viewport()->rect().contains(cell)) << "row " << c.expected << " in view";
        EXPECT_EQ(PixelAt(Shot(), kMarginX, cell.top() + 1), kSelectedFill)
            << "row " << c.expected << " is there";
    }

    // A refill with fewer rows than the current row moves it to the last.
    grid_->setCurrentRow(20);
    QSignalSpy spy(grid_, &ResultGrid::currentRowChanged);
    grid_->showRows(five);
    EXPECT_EQ(grid_->currentRow(), 4);
    EXPECT_EQ(Signalled(spy), std::vector<int>{4});
}

TEST_F(ShownGrid, KeysMoveTheCurrentRow)
{
    FocusGrid(true);
    const int last = kLineCount - 1;
    struct KeyCase {
        const char* what;
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    const std::vector<KeyCase> cases{
        {"Down", 0, Qt::Key_Down, Qt::NoModifier, 1},
        {"Up", 5, Qt::Key_Up, Qt::NoModifier, 4},
        {"Up at the top", 0, Qt::Key_Up, Qt::NoModifier, 0},
        {"Down at the end", last, Qt::Key_Down, Qt::NoModifier, last},
        {"PageDown", 0, Qt::Key_PageDown, Qt::NoModifier, kFullRowsInView},
        {"PageUp", 25, Qt::Key_PageUp, Qt::NoModifier, 25 - kFullRowsInView},
        {"PageDown near the end", last - 3, Qt::Key_PageDown, Qt::NoModifier, last},
        {"PageUp near the top", 3, Qt::Key_PageUp, Qt::NoModifier, 0},
        {"End", 3, Qt::Key_End, Qt::NoModifier, last},
        {"Home", 20, Qt::Key_Home, Qt::NoModifier, 0},
        {"Ctrl+End", 3, Qt::Key_End, Qt::ControlModifier, last},
        {"Ctrl+Home", 20, Qt::Key_Home, Qt::ControlModifier, 0},
    };
    for (const KeyCase& c : cases) {
        grid_->setCurrentRow(c.from);
        QSignalSpy spy(grid_, &ResultGrid::currentRowChanged);
        QTest::keyClick(grid_, c.key, c.modifiers);
        EXPECT_EQ(grid_->currentRow(), c.expected) << c.what;
        EXPECT_EQ(Signalled(spy), SignalFor(c.from, c.expected)) << c.what;
        EXPECT_TRUE(grid_->viewport()->rect().contains(grid_->rowRect(c.expected)))
            << c.what << ": new row in view";
    }
}

TEST_F(ShownGrid, TypedTextAndTabDoNotMoveTheRow)
{
    FocusGrid(true);
    grid_->setCurrentRow(5);
    QSignalSpy spy(grid_, &ResultGrid::currentRowChanged);
    // Row 1's text begins with "2" and row 0's with "1".
    QTest::keyClicks(grid_, "2");
    QTest::keyClicks(grid_, "1a");
    EXPECT_EQ(grid_->currentRow(), 5);
    EXPECT_TRUE(spy.isEmpty());

    QTest::keyClick(grid_, Qt::Key_Tab);
    EXPECT_EQ(grid_->currentRow(), 5);
    EXPECT_FALSE(grid_->hasFocus()) << "Tab leaves the grid";
}

TEST_F(ShownGrid, ClickSelectsTheRowAndTakesTheFocus)
{
    FocusGrid(false);
    QSignalSpy spy(grid_, &ResultGrid::currentRowChanged);
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(100, 2 * kRowHeight + 18));
    EXPECT_EQ(grid_->currentRow(), 2);
    EXPECT_EQ(Signalled(spy), std::vector<int>{2});
    EXPECT_TRUE(grid_->hasFocus());

    // Below the last row there is nothing to select.
    const LineList two = CardLines(2);
    grid_->showRows(two);
    spy.clear();
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(100, 5 * kRowHeight));
    EXPECT_EQ(grid_->currentRow(), 1);
    EXPECT_TRUE(spy.isEmpty());
}

TEST_F(ShownGrid, WheelWithFocusMovesOneRowPerNotch)
{
    const int last = kLineCount - 1;
    struct WheelCase {
        const char* what;
        int from;
        std::vector<int> deltas;
        int expected;
    };
    const std::vector<WheelCase> cases{
        {"one notch down", 5, {-120}, 6},         {"one notch up", 5, {120}, 4},
        {"two notches down", 5, {-240}, 7},       {"two half notches", 5, {-60, -60}, 6},
        {"one half notch", 5, {-60}, 5},          {"halves that cancel", 5, {-60, 60, -60}, 5},
        {"up at the top", 0, {120}, 0},           {"down at the end", last, {-120}, last},
        {"past the end", last - 1, {-360}, last},
    };
    for (const WheelCase& c : cases) {
        NewGrid();
        FocusGrid(true);
        grid_->setCurrentRow(c.from);
        QSignalSpy spy(grid_, &ResultGrid::currentRowChanged);
        for (int delta : c.deltas)
            Wheel(delta);
        EXPECT_EQ(grid_->currentRow(), c.expected) << c.what;
        EXPECT_EQ(Signalled(spy), SignalFor(c.from, c.expected)) << c.what;
    }
}

TEST_F(ShownGrid, WheelWithoutFocusDoesNothing)
{
    FocusGrid(false);
    grid_->setCurrentRow(15);
    const int scrolled = grid_->verticalScrollBar()->value();
    QSignalSpy spy(grid_, &ResultGrid::currentRowChanged);
    for (int delta : {-120, 120, -360, 60})
        Wheel(delta);
    EXPECT_EQ(grid_->currentRow(), 15);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(grid_->verticalScrollBar()->value(), scrolled) << "nor does it scroll";
    EXPECT_FALSE(grid_->hasFocus());
}

TEST_F(ShownGrid, ScrollBarsComeAndGoWithRowsKept)
{
    grid_->setCurrentRow(20);
    const int scrolled = grid_->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // Scrolled to the end, the last row is the bottom whole row in view.
    EXPECT_EQ(grid_->verticalScrollBar()->maximum(), kLineCount - kFullRowsInView);
    QSignalSpy spy(grid_, &ResultGrid::currentRowChanged);
    struct BarCase {
        bool shown;
        int viewportWidth; // a shown bar narrows the rows
    };
    const int barWidth = grid_->verticalScrollBar()->sizeHint().width();
    for (const BarCase& c : {BarCase{false, kGridWidth}, BarCase{true, kGridWidth - barWidth}}) {
        grid_->setScrollBars(c.shown);
        QApplication::processEvents();
        EXPECT_EQ(grid_->verticalScrollBar()->isVisible(), c.shown);
        EXPECT_EQ(grid_->viewport()->width(), c.viewportWidth) << c.shown;
        EXPECT_EQ(grid_->rowRect(20).width(), grid_->viewport()->width())
            << "the column fills the grid";
        EXPECT_EQ(grid_->rowCount(), kLineCount);
        EXPECT_EQ(grid_->currentRow(), 20);
        EXPECT_EQ(grid_->verticalScrollBar()->value(), scrolled);
    }
    EXPECT_TRUE(spy.isEmpty());

    // A short list needs no bar even when bars are on.
    const LineList two = CardLines(2);
    grid_->showRows(two);
    QApplication::processEvents();
    EXPECT_FALSE(grid_->verticalScrollBar()->isVisible());
}

TEST_F(ShownGrid, FocusRectangleOnlyWithFocus)
{
    grid_->setCurrentRow(1);
    for (bool focused : {false, true}) {
        FocusGrid(focused);
        const QImage shot = Shot();
        const int top = kRowHeight;
        const int bottom = 2 * kRowHeight - 1;
        // The outline of the current cell: its top, bottom and left edges
        // (the right one lies beside the name, where text may reach).
        std::vector<QPoint> outline;
        for (int x = 0; x < 40; ++x) {
            outline.emplace_back(x, top);
            outline.emplace_back(x, bottom);
        }
        for (int y = top + 1; y < bottom; ++y)
            outline.emplace_back(0, y);
        int changed = 0;
        for (const QPoint& p : outline) {
            const Color got = PixelAt(shot, p.x(), p.y());
            if (got != kSelectedFill) {
                ++changed;
                EXPECT_EQ(got, kSelectedFill ^ 0xFFFFFF)
                    << "dots invert the fill at " << p.x() << ", " << p.y();
            }
        }
        if (focused) {
            // Dotted: about every other pixel, never a solid line.
            EXPECT_GT(changed, static_cast<int>(outline.size()) / 3);
            EXPECT_LT(changed, static_cast<int>(outline.size()) * 2 / 3);
        } else {
            EXPECT_EQ(changed, 0);
        }
        // Only the current cell has one.
        for (int x = 0; x < shot.width(); ++x) {
            ASSERT_EQ(PixelAt(shot, x, 0), kFill) << "row 0 at x " << x;
            ASSERT_EQ(PixelAt(shot, x, 2 * kRowHeight), kFill) << "row 2 at x " << x;
        }
    }
}

} // namespace
} // namespace qnd
