#include <settings/inifile.h>

#include <text/cp932.h>
#include <text/line_splitting.h>

#include <fileio/file_error.h>
#include <fileio/whole_file.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include <sys/stat.h>

namespace qnd {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";
constexpr char kCommentStart = ';';
constexpr char kSectionOpen = '[';
constexpr char kSectionClose = ']';
constexpr char kKeyValueSeparator = '=';
constexpr std::string_view kQuotes = "\"'";

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value; // untrimmed, keys only
};

// Where a key stands, or would go, in the file.
struct KeyPlace {
    bool sectionFound = false;
    std::optional<std::size_t> keyLine;
    std::size_t lastLineOfSection = 0; // header or last line that is not blank
    std::string_view keyInFile;
};

// Names are Shift-JIS: the second byte of a two-byte character may fall in
// the ASCII letter range (or be ']'), and must be compared and scanned as
// part of its character, never as a letter of its own.

constexpr unsigned char AsciiLower(unsigned char b)
{
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    bool trailByte = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y && (trailByte || AsciiLower(x) != AsciiLower(y)))
            return false;
        trailByte = !trailByte && IsLeadByte(x);
    }
    return true;
}

// The first ']' that is a character of its own, not a trail byte.
std::size_t FindSectionClose(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kSectionClose)
            return i;
        if (IsLeadByte(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return std::string_view::npos;
}

std::string_view TrimLeft(std::string_view text)
{
    auto first = text.find_first_not_of(kBlanks);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view Trim(std::string_view text)
{
    text = TrimLeft(text);
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

std::string_view Unquote(std::string_view value)
{
    bool quoted = value.size() >= 2 && value.front() == value.back() &&
                  kQuotes.find(value.front()) != std::string_view::npos;
    return quoted ? value.substr(1, value.size() - 2) : value;
}

ParsedLine ParseLine(std::string_view line)
{
    std::string_view text = TrimLeft(line);
    if (text.empty() || text.front() == kCommentStart)
        return {};
    if (text.front() == kSectionOpen) {
        auto close = FindSectionClose(text.substr(1));
        if (close != std::string_view::npos)
            return {LineKind::Section, Trim(text.substr(1, close)), {}};
    }
    auto separator = text.find(kKeyValueSeparator);
    if (separator == std::string_view::npos)
        return {};
    return {LineKind::Key, Trim(text.substr(0, separator)), text.substr(separator + 1)};
}

std::string_view LineText(std::string_view text, const LineSpan& line)
{
    return text.substr(line.begin, line.end - line.begin);
}

// Only the first section of the name counts; its lines end at the next
// section header. Every line of the section that is not blank belongs to it,
// comment lines included, so a new key goes after the last of them; the blank
// lines that part it from the next section stay after the new key.
KeyPlace FindKey(std::string_view text, const std::vector<LineSpan>& lines,
                 std::string_view section, std::string_view key)
{
    KeyPlace place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view lineText = LineText(text, lines[i]);
        ParsedLine parsed = ParseLine(lineText);
        if (parsed.kind == LineKind::Section) {
            if (place.sectionFound)
                break;
            if (SameName(parsed.name, section)) {
                place.sectionFound = true;
                place.lastLineOfSection = i;
            }
            continue;
        }
        if (!place.sectionFound)
            continue;
        if (!TrimLeft(lineText).empty())
            place.lastLineOfSection = i;
        if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
            place.keyLine = i;
            place.keyInFile = parsed.name;
            break;
        }
    }
    return place;
}

// A file whose first line ends in a lone LF keeps LF; any other file gets
// CR LF. (A lone CR is not written: it could join an LF after it.)
std::string_view LineEndOf(std::string_view text)
{
    auto end = text.find_first_of(kCrLf);
    return end != std::string_view::npos && text[end] == '\n' ? kLf : kCrLf;
}

bool EndsWithLineEnd(std::string_view text)
{
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// A value that reading would change (blanks at either end trimmed, or
// enclosing quotes taken off) is written inside double quotes, so that what
// the program writes reads back the same.
std::string KeyLine(std::string_view key, std::string_view value)
{
    const bool needsQuotes = Trim(value) != value || Unquote(value) != value;
    std::string line(key);
    line += kKeyValueSeparator;
    if (needsQuotes)
        line += '"';
    line += value;
    if (needsQuotes)
        line += '"';
    return line;
}

std::string WithKeyWritten(std::string text, std::string_view section, std::string_view key,
                           std::string_view value)
{
    std::vector<LineSpan> lines = SplitProfileLines(text);
    KeyPlace place = FindKey(text, lines, section, key);
    std::string lineEnd(LineEndOf(text));
    if (place.keyLine) {
        // The file's own spelling of the key stays; the blanks around it go.
        const LineSpan& line = lines[*place.keyLine];
        text.replace(line.begin, line.end - line.begin, KeyLine(place.keyInFile, value));
    } else if (place.sectionFound) {
        const LineSpan& anchor = lines[place.lastLineOfSection];
        if (anchor.next > anchor.end)
            text.insert(anchor.next, KeyLine(key, value) + lineEnd);
        else
            text.insert(anchor.end, lineEnd + KeyLine(key, value) + lineEnd);
    } else {
        if (!text.empty() && !EndsWithLineEnd(text))
            text += lineEnd;
        text += kSectionOpen;
        text += section;
        text += kSectionClose;
        text += lineEnd + KeyLine(key, value) + lineEnd;
    }
    return text;
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 || errno != ENOENT;
}

} // namespace

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const
{
    std::optional<std::string> text = ReadWholeFile(path_);
    if (!text)
        return std::nullopt;
    std::vector<LineSpan> lines = SplitProfileLines(*text);
    KeyPlace place = FindKey(*text, lines, section, key);
    if (!place.keyLine)
        return std::nullopt;
    std::string_view raw = ParseLine(LineText(*text, lines[*place.keyLine])).value;
    return std::string(Unquote(Trim(raw)).substr(0, kMaxIniValueBytes));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    return Read(section, key).value_or(std::string(defaultValue));
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const IniEntry entry{key, value};
    WriteStrings(section, std::span(&entry, 1));
}

void IniFile::WriteStrings(std::string_view section, std::span<const IniEntry> entries)
{
    std::string errorText = FormatFileMessage(kCannotWriteMessage, path_);
    std::optional<std::string> text = ReadWholeFile(path_);
    // A file that is there but cannot be read must not be replaced by one
    // holding nothing but these keys.
    if (!text && FileExists(path_))
        throw FileError(errorText);
    std::string written = std::move(text).value_or("");
    for (const IniEntry& entry : entries)
        written = WithKeyWritten(std::move(written), section, entry.key, entry.value);
    ReplaceFileAtomically(path_, written, errorText);
}

} // namespace qnd
