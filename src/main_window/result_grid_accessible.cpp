/*
 * Answers a screen reader's questions about the result grid and sends it the grid's events. Qt
 * reaches the code through a factory that recognises the grid by class name; the list interface it
 * makes then hands out one row interface per row asked for. Neither kind stores text or state:
 * names, focus and rectangles are read from the grid at each question, so the grid must have its
 * new rows and current row set before an event goes out. The events carry at most a row number,
 * and the reader comes back through the interfaces for the rest.
 */
#include <main_window/result_grid_accessible.h>

#include <main_window/result_grid.h>
#include <main_window/result_row.h> // kNoResultsRow
#include <main_window/spoken_texts.h>
#include <text/cp932.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>

#include <unordered_map>

namespace qnd {

namespace {

constexpr const char* kListName = "results";

// One row: it reads the grid each time it is asked, so it says what the row
// shows now.
class ResultRowAccessible : public QAccessibleInterface {
public:
    ResultRowAccessible(ResultGrid* grid, int row) : grid_(grid), row_(row) {}

    // The row count can shrink while a reader still holds a row: after a refill from 48 rows to
    // 10, row 20 is invalid. The lower bound needs no test, since child() makes no row below 0.
    bool isValid() const override { return grid_ && row_ < grid_->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(grid_.data());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        // The "none" text is not a card line, so it is said as it stands and not taken apart into
        // number, rarity and name.
        if (!grid_->holdsResults())
            return QString::fromUtf8(kNoResultsRow);
        return QString::fromStdString(ToUtf8(SpokenResultRow(grid_->cellText(row_))));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool current = row_ == grid_->currentRow();
        state.selectable = true;
        state.focusable = true;
        state.selected = current;
        state.focused = current && grid_->hasFocus();
        // The rectangle is empty only when no part of the cell is in view; a row cut off at the
        // lower edge still counts as visible.
        if (grid_->rowRect(row_).isEmpty()) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    // The row's whole cell in screen coordinates; rows scrolled out of view
    // have none.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = grid_->rowRect(row_);
        if (cell.isEmpty())
            return {};
        return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    int row() const { return row_; }

private:
    QPointer<ResultGrid> grid_;
    int row_;
};

class ResultGridAccessible : public QAccessibleWidget {
public:
    explicit ResultGridAccessible(ResultGrid* grid) : QAccessibleWidget(grid, QAccessible::List) {}
    // Qt's cache holds the rows apart from the list, so they have to be deleted here or they would
    // outlast it.
    ~ResultGridAccessible() override { dropRows(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return ResultListName(*grid());
        return QAccessibleWidget::text(t);
    }

    // The rows are the children; the grid's scroll bar is left out, the
    // keys and the wheel do what it does.
    int childCount() const override { return grid()->rowCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= grid()->rowCount())
            return nullptr;
        // A row asked for twice must be the same object, as readers compare interfaces and
        // indexOfChild() looks for the pointer.
        auto made = rows_.find(index);
        if (made != rows_.end())
            return QAccessible::accessibleInterface(made->second);
        auto* row = new ResultRowAccessible(grid(), index);
        rows_.emplace(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [index, id] : rows_)
            if (QAccessible::accessibleInterface(id) == child)
                return index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        // Starts at the first row in view and stops at the first one below it, so the cost depends
        // on the view's height, not on the list. With the bar at 10 and rows 36 pixels high, a
        // point at y = 80 is in row 12, which covers 72 to 107.
        for (int row = grid()->verticalScrollBar()->value(); row < grid()->rowCount(); ++row) {
            const QRect cell = grid()->rowRect(row);
            if (cell.isEmpty())
                break;
            if (cell.contains(at))
                return child(row);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return grid()->hasFocus() ? child(grid()->currentRow()) : nullptr;
    }

    void dropRows()
    {
        for (const auto& [index, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
        rows_.clear();
    }

private:
    ResultGrid* grid() const { return static_cast<ResultGrid*>(widget()); }

    // Row number to the id under which Qt holds the row's interface; mutable because the const
    // child() fills it on demand.
    mutable std::unordered_map<int, QAccessible::Id> rows_;
};

QAccessibleInterface* MakeGridInterface(const QString& className, QObject* object)
{
    // Qt offers the factory objects of other classes too; null leaves those to it. The name test
    // is what makes the cast below valid.
    if (className == QLatin1String("qnd::ResultGrid") && object && object->isWidgetType())
        return new ResultGridAccessible(static_cast<ResultGrid*>(object));
    return nullptr;
}

ResultGridAccessible* GridInterface(ResultGrid& grid)
{
    return dynamic_cast<ResultGridAccessible*>(QAccessible::queryAccessibleInterface(&grid));
}

} // namespace

void InstallResultGridAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(MakeGridInterface);
        return true;
    }();
    (void)installed;
}

QString ResultListName(const ResultGrid& grid)
{
    // An empty result still has a row count of 1, for the "none" row, so the count alone would
    // announce one result.
    const QString count =
        grid.holdsResults() ? QString::number(grid.rowCount()) : QString::fromUtf8(kNoResultsRow);
    return QStringLiteral("%1, %2").arg(QLatin1String(kListName), count);
}

void NotifyCurrentRow(ResultGrid& grid)
{
    if (!QAccessible::isActive())
        return;
    const int row = grid.currentRow();
    QAccessibleEvent selection(&grid, QAccessible::Selection);
    selection.setChild(row);
    QAccessible::updateAccessibility(&selection);
    // Without the keyboard focus only the selection is told; a focus event would pull the reader
    // away from the control the user is typing in.
    if (!grid.hasFocus())
        return;
    QAccessibleEvent focus(&grid, QAccessible::Focus);
    focus.setChild(row);
    QAccessible::updateAccessibility(&focus);
}

void NotifyRowsReplaced(ResultGrid& grid)
{
    if (!QAccessible::isActive())
        return;
    if (ResultGridAccessible* list = GridInterface(grid))
        list->dropRows();
}

void NotifyResultCount(ResultGrid& grid)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(&grid, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace qnd
