#pragma once
// `stg_result`: the one-column result grid. Row i shows entry i of the
// result list; an empty result is the single "none" row. Rows are painted
// on demand by DrawResultRow, only those in view, so refilling the grid
// costs the same for ten rows as for a hundred thousand.
//
// The grid reads its cells from the result list it is given instead of
// holding copies: the list changes only in the search, which refills the
// grid at once, so the two always agree.
#include <carddata/linelist.h>
#include <QImage>
#include <QString>
#include <QTableView>
#include <string_view>

class QKeyEvent;
class QPainter;
class QRect;
class QWheelEvent;

namespace qnd {

class ResultGridModel;
class ResultRowDelegate;

class ResultGrid : public QTableView {
    Q_OBJECT
public:
    // family is the Japanese user-interface face, resolved once by the window.
    explicit ResultGrid(const QString& family, QWidget* parent = nullptr);
    ~ResultGrid() override;

    // The single "none" row, current and at the top. The row-0 selection
    // this causes is always signalled, even when row 0 was current already;
    // the window ignores it while it resets the grid.
    void ShowNoneRow();
    // One row per line of results, which must outlive the rows; an empty
    // list shows the "none" row. The current row number stays (clamped to
    // the new rows, signalled only if the clamp moves it) and so does the
    // scroll position: the caller shows the row it wants.
    void ShowRows(const LineList& results);

    int RowCount() const;
    // The cell text of a row: its card line, or "none".
    std::string_view Cell(int row) const;
    // The current row; -1 only before the first ShowNoneRow.
    int Row() const;
    // Makes row current (clamped to the rows), scrolled into view; signalled
    // when the current row changes.
    void SetRow(int row);

    // A vertical bar while the rows do not fit, or none at all; the rows and
    // the current row stay.
    void SetScrollBars(bool shown);

signals:
    // Every change of the current row, by the program or the user.
    void SelectCell(int row);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    friend class ResultRowDelegate;

    // Draws row's picture over its cell, and the focus rectangle on the
    // current row while the grid has the keyboard focus.
    void PaintCell(QPainter& painter, const QRect& cell, int row);
    // Makes row current after a refill has cleared the current index.
    void RestoreRow(int row);

    ResultGridModel* model_;
    QString family_;
    QImage work_;            // every row picture is drawn here, then copied
    int row_ = -1;           // the current row as last signalled
    int wheelRemainder_ = 0; // wheel angle not yet counted as a notch
};

} // namespace qnd
