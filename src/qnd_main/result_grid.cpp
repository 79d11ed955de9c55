#include <qnd_main/result_grid.h>

#include <carddata/cp932.h>
#include <platform/canvas.h>
#include <qnd_main/result_row.h>

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace qnd {

namespace {

struct ResultGridLook {
    int rowHeight = 36;
    Color background = 0xC4D4D6;
    int wheelNotch = 120; // wheel rotation of one notch
    // The classic focus rectangle inverts every other pixel of the cell's
    // outline, so it shows on the light and the dark fill alike.
    QRgb focusXor = 0x00FFFFFF;
};
constexpr ResultGridLook kLook{};

// Inverts every other pixel along the outline of the rectangle (0, 0) to
// (width, height), exclusive, on the pixels where x + y is even.
void InvertFocusDots(QImage& image, int width, int height)
{
    auto invert = [&](int x, int y) {
        if ((x + y) % 2 == 0) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            line[x] ^= kLook.focusXor;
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

// The grid's one column over the result list it was last given, read in
// place. The row count is taken at the refill, so the view and the model
// agree on it even if the list changes before the next refill; a row the
// list no longer has reads as "none".
class ResultGridModel : public QAbstractTableModel {
public:
    explicit ResultGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    void ShowNone() { Refill(nullptr, 1); }
    void ShowLines(const LineList& lines)
    {
        const std::size_t count = std::clamp<std::size_t>(lines.Count(), 1, INT_MAX);
        Refill(&lines, static_cast<int>(count));
    }

    std::string_view Line(int row) const
    {
        if (lines_ == nullptr || row < 0 || static_cast<std::size_t>(row) >= lines_->Count())
            return kNoResultsRow;
        return lines_->Get(static_cast<std::size_t>(row));
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }

    // Rows are painted from Line; the text is here for whatever else asks a
    // model for it, such as accessibility tools.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return QString::fromStdString(ToUtf8(Line(index.row())));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

private:
    void Refill(const LineList* lines, int rows)
    {
        beginResetModel();
        lines_ = lines;
        rows_ = rows;
        endResetModel();
    }

    const LineList* lines_ = nullptr;
    int rows_ = 1;
};

// Hands each visible cell to the grid, which draws the row picture itself.
class ResultRowDelegate : public QAbstractItemDelegate {
public:
    explicit ResultRowDelegate(ResultGrid& grid) : QAbstractItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        grid_.PaintCell(*painter, option.rect, index.row());
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {kResultRowLayout.defaultWidth, kLook.rowHeight};
    }

private:
    ResultGrid& grid_;
};

ResultGrid::ResultGrid(const QString& family, QWidget* parent)
    : QTableView(parent), model_(new ResultGridModel(this)), family_(family),
      work_(MakeBitmap(kResultRowLayout.defaultWidth, kResultRowLayout.height))
{
    setModel(model_);
    setItemDelegate(new ResultRowDelegate(*this));

    // Every row is the same height and the header never measures a row, so
    // a refill costs nothing per row beyond the header's size table.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(kLook.rowHeight);
    rows->setDefaultSectionSize(kLook.rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = horizontalHeader();
    columns->hide();
    columns->setSectionResizeMode(QHeaderView::Stretch);

    setShowGrid(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current row is the only selection; nothing of Qt's own is drawn.
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);

    QPalette colors = palette();
    colors.setColor(QPalette::Base, ToQColor(kLook.background));
    colors.setColor(QPalette::Window, ToQColor(kLook.background));
    setPalette(colors);

    SetScrollBars(true);
}

ResultGrid::~ResultGrid() = default;

void ResultGrid::ShowNoneRow()
{
    model_->ShowNone();
    row_ = -1; // so that the reset to row 0 is signalled even from row 0
    RestoreRow(0);
    scrollToTop();
}

void ResultGrid::ShowRows(const LineList& results)
{
    model_->ShowLines(results);
    RestoreRow(std::clamp(row_, 0, RowCount() - 1));
}

int ResultGrid::RowCount() const
{
    return model_->rowCount();
}

std::string_view ResultGrid::Cell(int row) const
{
    return model_->Line(row);
}

int ResultGrid::Row() const
{
    return row_;
}

void ResultGrid::SetRow(int row)
{
    const QModelIndex index = model_->index(std::clamp(row, 0, RowCount() - 1), 0);
    setCurrentIndex(index);
    scrollTo(index);
}

void ResultGrid::SetScrollBars(bool shown)
{
    setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ResultGrid::RestoreRow(int row)
{
    // A model reset clears the current index without telling the view, so
    // it is set again here; the row is signalled only if its number differs
    // from the one before the reset.
    const QModelIndex index = model_->index(row, 0);
    if (selectionModel()->currentIndex() != index) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else if (row != row_) {
        row_ = row;
        emit SelectCell(row_);
    }
}

void ResultGrid::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the selection of the focused grid only: without the
    // focus it neither selects nor scrolls, and it is not passed on to the
    // window either, so pointing at the list while typing changes nothing.
    event->accept();
    if (!hasFocus())
        return;
    // High-resolution wheels send parts of a notch; the parts add up.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / kLook.wheelNotch;
    wheelRemainder_ -= notches * kLook.wheelNotch;
    if (notches != 0)
        SetRow(row_ - notches); // rolling away from the user goes up the list
}

void ResultGrid::keyboardSearch(const QString&)
{
    // Typed letters do not jump to a row: the rows are not sorted by any
    // text the user could type.
}

void ResultGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class repaints the old and the new current row and scrolls
    // the new one into view.
    QTableView::currentChanged(current, previous);
    if (!current.isValid() || current.row() == row_)
        return;
    row_ = current.row();
    emit SelectCell(row_);
}

QModelIndex ResultGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // In a one-column grid Home and End would stay in the row; they go to
    // the first and the last row, as Ctrl+Home and Ctrl+End do.
    if (action == MoveHome)
        return model_->index(0, 0);
    if (action == MoveEnd)
        return model_->index(RowCount() - 1, 0);
    return QTableView::moveCursor(action, modifiers);
}

void ResultGrid::PaintCell(QPainter& painter, const QRect& cell, int row)
{
    // Where the cell is wider than the picture, the grid's colour shows.
    painter.fillRect(cell, ToQColor(kLook.background));
    DrawResultRow(work_, family_, Cell(row), row == row_, kResultRowLayout.defaultWidth);
    const int width = std::min(cell.width(), work_.width());
    const int height = std::min(cell.height(), work_.height());
    if (row == row_ && hasFocus())
        InvertFocusDots(work_, width, height);
    painter.drawImage(cell.topLeft(), work_, QRect(0, 0, width, height));
}

} // namespace qnd
