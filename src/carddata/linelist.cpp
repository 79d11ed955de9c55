#include <carddata/linelist.h>

#include <fileio/file_error.h>
#include <fileio/whole_file.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace qnd {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr std::string_view kLineEnd = "\r\n";

// Everything before the first NUL byte: the text ends there.
std::string_view UpToNul(std::string_view bytes)
{
    const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), '\0', bytes.size());
    if (nul == nullptr)
        return bytes;
    return bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
}

// Occurrences of c, found by memchr, which scans many bytes at a time.
std::size_t CountByte(std::string_view text, char c)
{
    std::size_t count = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (at < end) {
        const void* hit = std::memchr(at, c, static_cast<std::size_t>(end - at));
        if (hit == nullptr)
            break;
        ++count;
        at = static_cast<const char*>(hit) + 1;
    }
    return count;
}

// About the line count, so that a card file of a hundred thousand lines
// fills the vector without reallocating. The LF count is exact for CR LF and
// LF files; a file with CR-only line ends has no LF, so CRs are counted then.
// A mixed file may be under-estimated and the vector grows as usual.
std::size_t EstimatedLineCount(std::string_view text)
{
    const std::size_t lf = CountByte(text, kLF);
    return (lf > 0 ? lf : CountByte(text, kCR)) + 1;
}

// Finds line ends with memchr, which scans many bytes at a time, instead of
// testing every byte. The next CR and the next LF are remembered, so a file
// with only one kind of line end searches for the other kind once.
class LineEndFinder {
public:
    explicit LineEndFinder(std::string_view text)
        : text_(text), nextCR_(Find(kCR, 0)), nextLF_(Find(kLF, 0))
    {
    }

    // Position of the first CR or LF at or after from, or the text's size.
    std::size_t NextFrom(std::size_t from)
    {
        if (nextCR_ < from)
            nextCR_ = Find(kCR, from);
        if (nextLF_ < from)
            nextLF_ = Find(kLF, from);
        return std::min(nextCR_, nextLF_);
    }

private:
    std::size_t Find(char c, std::size_t from) const
    {
        if (from >= text_.size())
            return text_.size();
        const void* hit = std::memchr(text_.data() + from, c, text_.size() - from);
        return hit == nullptr ? text_.size() : static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
    }

    std::string_view text_;
    std::size_t nextCR_;
    std::size_t nextLF_;
};

} // namespace

namespace {

// The lines of text, as views into it.
std::vector<std::string_view> SplitLines(std::string_view bytes)
{
    const std::string_view text = UpToNul(bytes);
    std::vector<std::string_view> lines;
    lines.reserve(EstimatedLineCount(text));

    LineEndFinder finder(text);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = finder.NextFrom(start);
        lines.push_back(text.substr(start, end - start));
        if (end == text.size())
            break;
        // CR LF is one line end; LF CR is two, so only a CR swallows an LF.
        const bool crLf = text[end] == kCR && end + 1 < text.size() && text[end + 1] == kLF;
        start = end + (crLf ? 2 : 1);
    }
    // The loop adds no line after a final line end, and the last line needs none.
    return lines;
}

} // namespace

void LineList::LoadFromBytes(std::string_view bytes)
{
    auto block = std::make_shared<const std::string>(UpToNul(bytes));
    lines_ = SplitLines(*block);
    blocks_.assign(1, std::move(block));
}

bool LineList::LoadFromFile(const std::string& path)
{
    std::optional<FileText> file = FileText::Read(path);
    if (!file)
        return false;
    auto block = std::make_shared<const FileText>(std::move(*file));
    lines_ = SplitLines(block->Bytes());
    blocks_.assign(1, std::move(block));
    return true;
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
    blocks_ = source.blocks_;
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
    std::erase_if(lines_, [](std::string_view line) { return line.empty() || line.front() == '#'; });
}

} // namespace qnd
