#include <main_window/result_grid.h>

#include <look/palette.h>
#include <main_window/result_grid_accessible.h>
#include <main_window/result_row.h>
#include <platform/canvas.h>
#include <platform/control_place.h>
#include <platform/device_pointer.h>
#include <text/cp932.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace qnd {

namespace {

struct ResultGridLook {
    int rowHeight = 36;
    Color background = palette::kPanel;
    // The classic focus rectangle inverts every other pixel of the cell's
    // outline, so it shows on the light and the dark fill alike.
    QRgb focusXor = 0x00FFFFFF;
};
constexpr ResultGridLook kLook{};

// Inverts every other pixel along the outline of the rectangle (0, 0) to
// (width, height), exclusive, on the pixels where x + y is even; logical
// pixels, each a whole block of the picture's device pixels.
void InvertFocusDots(QImage& image, int width, int height)
{
    const int ratio = PixelRatio(image);
    auto invert = [&](int x, int y) {
        if ((x + y) % 2 != 0)
            return;
        for (int dy = 0; dy < ratio; ++dy) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y * ratio + dy));
            for (int dx = 0; dx < ratio; ++dx)
                line[x * ratio + dx] ^= kLook.focusXor;
        }
    };
    if (width <= 0 || height <= 0)
        return;
    for (int x = 0; x < width; ++x) {
        invert(x, 0);
        if (height > 1)
            invert(x, height - 1);
    }
    for (int y = 1; y < height - 1; ++y) {
        invert(0, y);
        if (width > 1)
            invert(width - 1, y);
    }
}

} // namespace

ResultGrid::ResultGrid(const QString& family, QWidget* parent)
    : QAbstractScrollArea(parent)
    , family_(family)
    , work_(MakeBitmap(kResultRowLayout.defaultWidth, kResultRowLayout.height))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The scroll bar counts rows, not pixels: its value is the first row in
    // view.
    verticalScrollBar()->setSingleStep(1);

    SetFillColor(this, kLook.background);
    viewport()->setAutoFillBackground(true);

    setScrollBars(true);
    updateScrollRange();
    InstallResultGridAccessibility();
}

ResultGrid::~ResultGrid() = default;

void ResultGrid::showNoneRow()
{
    lines_ = nullptr;
    rows_ = 1;
    refilled(); // the range is 0..0: the view is at the top
    row_ = 0;
    emit currentRowChanged(row_);
}

void ResultGrid::showRows(const LineList& results)
{
    lines_ = &results;
    rows_ = static_cast<int>(std::clamp<std::size_t>(results.Count(), 1, INT_MAX));
    refilled();
    const int row = std::clamp(row_, 0, rows_ - 1);
    if (row != row_)
        moveTo(row);
}

int ResultGrid::rowCount() const
{
    return rows_;
}

std::string_view ResultGrid::cellText(int row) const
{
    if (lines_ == nullptr || row < 0 || static_cast<std::size_t>(row) >= lines_->Count())
        return kNoResultsRow;
    return lines_->Get(static_cast<std::size_t>(row));
}

int ResultGrid::currentRow() const
{
    return row_;
}

void ResultGrid::setCurrentRow(int row)
{
    moveTo(std::clamp(row, 0, rows_ - 1));
}

void ResultGrid::setScrollBars(bool shown)
{
    setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

QRect ResultGrid::rowRect(int row) const
{
    if (row < 0 || row >= rows_)
        return {};
    const QRect cell(0, (row - firstRowInView()) * kLook.rowHeight, viewport()->width(),
                     kLook.rowHeight);
    return cell.intersects(viewport()->rect()) ? cell : QRect();
}

void ResultGrid::announceCount()
{
    NotifyResultCount(*this);
}

int ResultGrid::firstRowInView() const
{
    return verticalScrollBar()->value();
}

int ResultGrid::wholeRowsInView() const
{
    return std::max(1, viewport()->height() / kLook.rowHeight);
}

void ResultGrid::updateScrollRange()
{
    // Scrolled to the end, the last row is the bottom whole row in view.
    const int page = wholeRowsInView();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, rows_ - page));
}

void ResultGrid::refilled()
{
    updateScrollRange();
    // The scroll area shows or hides an as-needed bar only when the event
    // loop next runs; setting the policy again lays it out now, so that the
    // refilled grid is never painted at the old width.
    setVerticalScrollBarPolicy(verticalScrollBarPolicy());
    viewport()->update();
    NotifyRowsReplaced(*this);
}

void ResultGrid::scrollIntoView(int row)
{
    const int first = firstRowInView();
    const int page = wholeRowsInView();
    if (row < first)
        verticalScrollBar()->setValue(row);
    else if (row >= first + page)
        verticalScrollBar()->setValue(row - page + 1);
}

void ResultGrid::moveTo(int row)
{
    scrollIntoView(row);
    if (row == row_)
        return;
    const int previous = row_;
    row_ = row;
    viewport()->update(rowRect(previous));
    viewport()->update(rowRect(row_));
    emit currentRowChanged(row_);
    NotifyCurrentRow(*this);
}

void ResultGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRegion& dirty = event->region();
    const QRect bounds = dirty.boundingRect();
    const int first = firstRowInView();
    const int top = first + std::max(0, bounds.top()) / kLook.rowHeight;
    const int bottom = std::min(rows_ - 1, first + bounds.bottom() / kLook.rowHeight);
    for (int row = top; row <= bottom; ++row) {
        const QRect cell = rowRect(row);
        // The old and the new current row may be far apart; only they are
        // dirty then, not the rows between.
        if (dirty.intersects(cell))
            paintRow(painter, cell, row);
    }
}

void ResultGrid::paintRow(QPainter& painter, const QRect& cell, int row)
{
    // Where the cell is wider than the picture, the grid's colour shows.
    painter.fillRect(cell, ToQColor(kLook.background));
    // Drawn at the screen's resolution, so the text is as sharp as the
    // keyword box's.
    const int ratio = WholePixelRatio(devicePixelRatioF());
    DrawResultRow(work_, family_, cellText(row), row == row_, kResultRowLayout.defaultWidth, ratio);
    const int width = std::min(cell.width(), LogicalWidth(work_));
    const int height = std::min(cell.height(), LogicalHeight(work_));
    if (row == row_ && hasFocus())
        InvertFocusDots(work_, width, height);
    // The source rectangle counts the picture's own (device) pixels.
    painter.drawImage(cell.topLeft(), work_, QRect(0, 0, width * ratio, height * ratio));
}

void ResultGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void ResultGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ResultGrid::keyPressEvent(QKeyEvent* event)
{
    const int last = rows_ - 1;
    // Home and End go to the first and the last row, with or without Ctrl:
    // in a one-column grid there is nothing within the row to go to.
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentRow(row_ - 1);
        break;
    case Qt::Key_Down:
        setCurrentRow(row_ + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentRow(row_ - wholeRowsInView());
        break;
    case Qt::Key_PageDown:
        setCurrentRow(row_ + wholeRowsInView());
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(last);
        break;
    default: {
        if (event->matches(QKeySequence::Copy)) {
            emit copyRequested(row_);
            break;
        }
        // Typed letters do not jump to a row, the rows are not sorted by any
        // text the user could type; nor do they reach the window.
        const bool typed =
            !event->text().isEmpty() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed)
            event->accept();
        else
            QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    }
    event->accept();
}

void ResultGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const int y = ButtonPixel(this, *event).y();
    // A press above the first row in view selects nothing.
    if (y < 0)
        return;
    const int row = firstRowInView() + y / kLook.rowHeight;
    // Nor does one below the last row.
    if (row < rows_)
        moveTo(row);
}

void ResultGrid::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the selection of the focused grid only: without the
    // focus it neither selects nor scrolls, and it is not passed on to the
    // window either, so pointing at the list while typing changes nothing.
    event->accept();
    if (!hasFocus())
        return;
    const int notches = wheel_.Add(event->angleDelta().y());
    if (notches != 0)
        setCurrentRow(row_ - notches); // rolling away from the user goes up the list
}

void ResultGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(rowRect(row_)); // the focus rectangle appears
    // Qt tells a reader of the focused list after this handler; the row is
    // told after that, so that it is the row the reader is left on.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                NotifyCurrentRow(*this);
        },
        Qt::QueuedConnection);
}

void ResultGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update(rowRect(row_));
}

} // namespace qnd
