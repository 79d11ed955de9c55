#pragma once
// The one-column result grid. Row i shows entry i of the
// result list; an empty result is the single "none" row. Rows are painted
// on demand by DrawResultRow, only those in view, and the grid keeps nothing
// per row, so refilling it costs the same for ten rows as for a hundred
// thousand.
//
// The grid reads its cells from the result list it is given instead of
// holding copies: the list changes only in the search, which refills the
// grid at once, so the two always agree.
#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>
#include <QString>
#include <platform/wheel_notches.h>
#include <string_view>
#include <text/linelist.h>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QResizeEvent;
class QWheelEvent;

namespace qnd {

class ResultGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    // family is the Japanese user-interface face, resolved once by the window.
    explicit ResultGrid(const QString& family, QWidget* parent = nullptr);
    ~ResultGrid() override;

    // The single "none" row, current and at the top. The row-0 selection
    // this causes is always signalled, even when row 0 was current already;
    // the window ignores a selection of the "none" row.
    void showNoneRow();
    // One row per line of results, which must outlive the rows; an empty
    // list shows the "none" row. The current row number stays (clamped to
    // the new rows, signalled only if the clamp moves it) and so does the
    // scroll position: the caller shows the row it wants.
    void showRows(const LineList& results);

    int rowCount() const;
    // False while the grid shows the "none" row.
    bool holdsResults() const { return lines_ != nullptr && lines_->Count() > 0; }
    // The cell text of a row: its card line, or "none".
    std::string_view cellText(int row) const;
    // The current row; -1 only before the first showNoneRow.
    int currentRow() const;
    // Makes row current (clamped to the rows), scrolled into view; signalled
    // when the current row changes.
    void setCurrentRow(int row);

    // A vertical bar while the rows do not fit, or none at all; the rows, the
    // current row and the scroll position stay.
    void setScrollBars(bool shown);

    // The row's cell in viewport coordinates; empty when no part of it is
    // in view.
    QRect rowRect(int row) const;

    // After a search: a reader is told the list's new count.
    void announceCount();

signals:
    // Every change of the current row, by the program or the user.
    void currentRowChanged(int row);
    // The copy key on the current row, which is not the "none" row only when
    // the grid holds results.
    void copyRequested(int row);

protected:
    // Draws row's picture over its cell, and the focus rectangle on the
    // current row while the grid has the keyboard focus.
    virtual void paintRow(QPainter& painter, const QRect& cell, int row);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int firstRowInView() const;
    int wholeRowsInView() const;
    void updateScrollRange();
    // After the rows changed: the scroll bar and the view follow them.
    void refilled();
    void scrollIntoView(int row);
    // Makes row (already in range) current: scrolled into view, the old and
    // the new cell repainted, the change signalled.
    void moveTo(int row);

    QString family_;
    QImage work_;                     // every row picture is drawn here, then copied
    const LineList* lines_ = nullptr; // the rows' text; none for the "none" row
    int rows_ = 1;                    // taken at the refill, whatever the list does after
    int row_ = -1;                    // the current row as last signalled
    WheelNotches wheel_;
};

} // namespace qnd
