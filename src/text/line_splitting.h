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
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qnd {

// Room for views of lines that a growth leaves unwritten, since every view is
// set right after (by a split, or by the search filling its results on
// several threads): the pages of a large list are first touched by the
// threads that fill them, at once, not zeroed by one of them first. A view
// has a trivial copy and no destructor, so its storage holds one as soon as
// it is assigned.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept // NOLINT: rebinding converts
    {
    }
    template <typename U>
    void construct(U*) noexcept
    {
        static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// The lines of a line list, as views into its bytes.
using LineViews = std::vector<std::string_view, UnsetAllocator<std::string_view>>;

// Everything before the first NUL byte: a line list's text ends there.
std::string_view TextBeforeNul(std::string_view bytes);

// The lines of a line list's bytes, as views into them. Line ends and the
// NUL are found in one pass, 16 bytes at a time, for card files of a
// hundred thousand lines.
LineViews SplitCardFileLines(std::string_view bytes);

// Which lines a split keeps.
enum class LineFilter {
    All,
    NoCommentOrBlank, // drops every empty line and every line whose first byte is '#'
};

// The same into lines, which is emptied first and keeps its room: a reload
// of a card file fills the vector of the last load. With a runner, the bytes
// are split in parts pieces at line starts, the pieces on its threads, each
// in one pass that drops the lines filter leaves out.
void SplitCardFileLines(std::string_view bytes, LineViews& lines,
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
