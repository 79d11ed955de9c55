#pragma once
// What assistive technology is told of the result grid: a list whose
// children are its rows, each a list item named from what the row shows.
// A row's interface is made when a reader asks for it and dropped at the next
// refill, so a refill costs nothing per row however many there are. The grid
// calls the Notify functions; each does nothing while no reader is there.

#include <QString>

namespace qnd {

class ResultGrid;

// Lets Qt make the grid's interface; called by every grid, done once.
void InstallResultGridAccessibility();

// The list's name: "results, 48", or "results, none" for the "none" row.
QString ResultListName(const ResultGrid& grid);

// The current row moved: the row is selected, and focused while the grid
// has the keyboard focus.
void NotifyCurrentRow(ResultGrid& grid);
// The rows were replaced: the row interfaces made so far are dropped.
void NotifyRowsReplaced(ResultGrid& grid);
// A search ended: the list's name carries the new count.
void NotifyResultCount(ResultGrid& grid);

} // namespace qnd
