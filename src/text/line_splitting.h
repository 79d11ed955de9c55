#pragma once
// The two rules by which the program splits text into lines. Both end a line
// at CR LF, at a lone CR or at a lone LF (so LF CR ends two lines), and a line
// end at the very end adds no empty last line. They differ on purpose:
//
// | Rule               | Splits                          | NUL byte          | Gives                       |
// |--------------------|---------------------------------|-------------------|-----------------------------|
// | SplitCardFileLines | the data files, every line list | ends the text     | the lines, as views         |
// | SplitProfileLines  | the settings file               | an ordinary byte  | where each line and its     |
// |                    |                                 |                   | line end lie, for rewriting |

#include <fileio/part_runner.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace qnd {

// Everything before the first NUL byte: a line list's text ends there.
std::string_view TextBeforeNul(std::string_view bytes);

// The lines of a line list's bytes, as views into them. Line ends and the
// NUL are found in one pass, 16 bytes at a time, for card files of a
// hundred thousand lines.
std::vector<std::string_view> SplitCardFileLines(std::string_view bytes);

// Which lines a split keeps.
enum class LineFilter {
    All,
    NoCommentOrBlank, // drops every empty line and every line whose first byte is '#'
};

// The same into lines, which is emptied first and keeps its room: a reload
// of a card file fills the vector of the last load. With a runner, the bytes
// are split in parts pieces at line starts, the pieces on its threads, each
// in one pass that drops the lines filter leaves out.
void SplitCardFileLines(std::string_view bytes, std::vector<std::string_view>& lines,
                        const PartRunner* runner = nullptr, std::size_t parts = 1,
                        LineFilter filter = LineFilter::All);

// One line of a settings file as offsets into its text: the content is
// [begin, end), the line end (if any) runs from end to next.
struct LineSpan {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// The lines of a settings file. No line holds a CR or LF, so inserting
// before or after a line never joins a CR to an LF that was not its own.
std::vector<LineSpan> SplitProfileLines(std::string_view text);

} // namespace qnd
