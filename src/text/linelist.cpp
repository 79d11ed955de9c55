/*
 * Keeps text lines as views beside the shared blocks that hold their bytes. Loading fills a new
 * block, splits it and then replaces both; a line put or added brings a block of its own, and
 * sharing copies only block pointers. Removing a line drops just its view, so blocks pile up until
 * a load, a clear or a new sharing replaces them.
 */
#include <text/linelist.h>

#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <text/line_splitting.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace qnd {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A piece of a file is only worth a thread of its own when splitting it
// takes longer than waking one.
constexpr std::size_t kBytesPerPieceAtLeast = 1024 * 1024;

} // namespace

void LineList::LoadFromBytes(std::string_view bytes)
{
    // The split runs on this copy, since the views must not point into bytes, which may be gone
    // after the call.
    auto block = std::make_shared<const std::string>(TextBeforeNul(bytes));
    lines_ = SplitCardFileLines(*block);
    blocks_.assign(1, std::move(block));
}

ReadResult LineList::LoadFromFile(const std::string& path, const PartRunner* runner,
                                  std::size_t pieces, LineFilter filter)
{
    ReadStatus status = ReadStatus::Read;
    std::optional<FileText> file = FileText::Read(path, kMaxLineFileBytes, status, runner, pieces);
    if (!file)
        return status;
    // A file of 2.5 MiB gives 2, a small one 0, which is raised to 1; clamp needs pieces to be at
    // least 1.
    const std::size_t worthIt = file->Bytes().size() / kBytesPerPieceAtLeast;
    LineViews lines;
    SplitCardFileLines(file->Bytes(), lines, runner, std::clamp<std::size_t>(worthIt, 1, pieces),
                       filter);
    // The lines end at the first NUL at the latest: what follows is never read.
    file->Shrink(lines.empty()
                     ? 0
                     : static_cast<std::size_t>(lines.back().data() + lines.back().size() -
                                                file->Bytes().data()));
    // The views predate Shrink and the move below, so both must leave the kept bytes where they
    // lie.
    lines_ = std::move(lines);
    blocks_.assign(1, std::make_shared<const FileText>(std::move(*file)));
    return ReadStatus::Read;
}

std::string_view LineList::Keep(std::shared_ptr<const void> block, std::string_view bytes)
{
    blocks_.push_back(std::move(block));
    return bytes;
}

void LineList::Put(std::size_t index, std::string line)
{
    std::string_view& slot = lines_.at(index);
    auto block = std::make_shared<const std::string>(std::move(line));
    // block is copied, not moved, because the two arguments are evaluated in no fixed order.
    slot = Keep(block, *block);
}

void LineList::Add(std::string line)
{
    auto block = std::make_shared<const std::string>(std::move(line));
    lines_.push_back(Keep(block, *block));
}

void LineList::Clear()
{
    lines_.clear();
    blocks_.clear();
}

void LineList::StartSharing(const LineList& source)
{
    lines_.clear();
    // A view does not tell which block it lies in, so all are held; blocks that source gains later
    // are not.
    blocks_ = source.blocks_;
}

std::span<std::string_view> LineList::ShareLines(const LineList& source, std::size_t count)
{
    blocks_ = source.blocks_;
    // Until the caller assigns them, new views are unset and old ones may point into released
    // blocks.
    lines_.resize(count);
    return lines_;
}

std::string LineList::ToBytes() const
{
    std::size_t total = 0;
    for (std::string_view line : lines_)
        total += line.size() + kLineEnd.size();
    std::string bytes;
    bytes.reserve(total);
    for (std::string_view line : lines_) {
        bytes += line;
        bytes += kLineEnd;
    }
    return bytes;
}

void LineList::SaveToFile(const std::string& path) const
{
    ReplaceFileAtomically(path, ToBytes(), FormatFileMessage(kCannotCreateMessage, path));
}

void LineList::Delete(std::size_t index)
{
    if (index >= lines_.size())
        throw std::out_of_range("LineList::Delete: index past the end");
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

void LineList::RemoveCommentAndBlankLines()
{
    std::erase_if(lines_,
                  [](std::string_view line) { return line.empty() || line.front() == '#'; });
}

} // namespace qnd
