#pragma once
// An ordered list of Shift-JIS text lines. Loading splits bytes into lines at
// CR LF, a lone CR or a lone LF; a NUL byte ends the text; a line end at the
// very end adds no empty last line. Saving writes every line followed by
// CR LF. The bytes are never converted.

#include <fileio/whole_file.h> // ReadResult
#include <text/line_splitting.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

// The largest file LoadFromFile reads. A real card set is a few megabytes;
// a file hundreds of times that is not card data (a disk image, a runaway
// copy) and would take the memory of the whole machine.
inline constexpr std::size_t kMaxLineFileBytes = std::size_t{512} << 20; // 512 MiB

// The lines are views into blocks of bytes that never change once made and
// that the list shares: a loaded file is one block, a line put or added later
// is a block of its own. So a copy of a list, or a list of some of another's
// lines (the search results), shares the bytes instead of copying them, and
// a line stays valid for as long as a list that holds it exists.
class LineList {
public:
    // Replaces the content with the file's lines. False, with the content
    // unchanged, when the file cannot be opened or read, is not a regular
    // file, is larger than kMaxLineFileBytes or finds no memory for its bytes;
    // the result says which.
    // A large file is read and split on the runner's threads, in up to
    // pieces pieces; the lines filter leaves out are dropped by the split.
    ReadResult LoadFromFile(const std::string& path, const PartRunner* runner = nullptr,
                            std::size_t pieces = 1, LineFilter filter = LineFilter::All);
    // Replaces the content with the lines of bytes.
    void LoadFromBytes(std::string_view bytes);
    // Creates or replaces the file atomically; throws FileError with
    // "ファイル %s を作成できません" when it cannot.
    void SaveToFile(const std::string& path) const;
    // The bytes SaveToFile writes.
    std::string ToBytes() const;

    std::size_t Count() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    // Indexed access throws std::out_of_range past the end.
    std::string_view Get(std::size_t index) const { return lines_.at(index); }
    void Put(std::size_t index, std::string line);
    void Delete(std::size_t index);
    void Add(std::string line);
    void Clear();

    // Empties the list and lets it hold lines of source (AddLineOf) without
    // copying their bytes.
    void StartSharing(const LineList& source);
    // Appends line index of the source given to StartSharing.
    void AddLineOf(const LineList& source, std::size_t index)
    {
        lines_.push_back(source.lines_.at(index));
    }

    // Empties the list and makes room for count lines of source, which the
    // caller sets, every one to a line of source, through the span given:
    // the search fills its results this way on several threads at once, and
    // the new room's pages are first touched there.
    std::span<std::string_view> ShareLines(const LineList& source, std::size_t count);

    // Drops the lines from count on.
    void Truncate(std::size_t count)
    {
        if (count < lines_.size())
            lines_.resize(count);
    }
    void Reserve(std::size_t count) { lines_.reserve(count); }

    // Removes every empty line and every line whose first byte is '#'.
    void RemoveCommentAndBlankLines();

    // Copies of the lines, for comparing whole lists.
    std::vector<std::string> Lines() const { return {lines_.begin(), lines_.end()}; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    std::string_view Keep(std::shared_ptr<const void> block, std::string_view bytes);

    LineViews lines_;
    std::vector<std::shared_ptr<const void>> blocks_; // what the views point into
};

} // namespace qnd
