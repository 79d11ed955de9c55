#include <settings/inifile.h>

#include <text/cp932.h>
#include <text/line_splitting.h>

#include <fileio/file_error.h>
#include <fileio/whole_file.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <utility>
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

// Where a key stands in the file, if it does.
struct KeyPlace {
    std::optional<std::size_t> keyLine;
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

// Where the keys stand, or would go, in the file. Only the first section of
// the name counts; its lines end at the next section header. Every line of
// the section that is not blank belongs to it, comment lines included, so a
// new key goes after the last of them; the blank lines that part it from the
// next section stay after the new keys. One pass over the lines serves every
// key asked for: the first line of each key is its place.
struct SectionPlaces {
    bool sectionFound = false;
    std::size_t lastLineOfSection = 0; // header or last line that is not blank
    std::vector<KeyPlace> keys;        // one for each key asked for, in order
};

SectionPlaces FindKeys(std::string_view text, const std::vector<LineSpan>& lines,
                       std::string_view section, std::span<const std::string_view> keys)
{
    SectionPlaces places;
    places.keys.resize(keys.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view lineText = LineText(text, lines[i]);
        ParsedLine parsed = ParseLine(lineText);
        if (parsed.kind == LineKind::Section) {
            if (places.sectionFound)
                break;
            if (SameName(parsed.name, section)) {
                places.sectionFound = true;
                places.lastLineOfSection = i;
            }
            continue;
        }
        if (!places.sectionFound)
            continue;
        if (!TrimLeft(lineText).empty())
            places.lastLineOfSection = i;
        if (parsed.kind != LineKind::Key)
            continue;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (!places.keys[k].keyLine && SameName(parsed.name, keys[k])) {
                places.keys[k].keyLine = i;
                places.keys[k].keyInFile = parsed.name;
            }
        }
    }
    return places;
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

// The text with the entries written, as that many single writes would
// leave it, from one split of the text into lines: a key that is there gets
// its new value in its line; the keys that are not are added, in order,
// after the last line of the section, or with the section at the end.
std::string WithKeysWritten(std::string_view text, std::string_view section,
                            std::span<const IniEntry> entries)
{
    const std::vector<LineSpan> lines = SplitProfileLines(text);
    std::vector<std::string_view> keys;
    keys.reserve(entries.size());
    for (const IniEntry& entry : entries)
        keys.push_back(entry.key);
    const SectionPlaces places = FindKeys(text, lines, section, keys);
    const std::string lineEnd(LineEndOf(text));

    // Changed lines by line number, and the new keys, all in file order.
    std::vector<std::pair<std::size_t, std::string>> changed;
    std::string added;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const KeyPlace& place = places.keys[k];
        if (place.keyLine && entries[k].onlyIfMissing)
            continue; // the file's value stands
        if (place.keyLine) {
            // The file's own spelling of the key stays; the blanks around it go.
            changed.emplace_back(*place.keyLine, KeyLine(place.keyInFile, entries[k].value));
        } else {
            added += KeyLine(entries[k].key, entries[k].value) + lineEnd;
        }
    }
    std::sort(changed.begin(), changed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    std::string written;
    written.reserve(text.size() + added.size() + section.size() + 8);
    std::size_t copied = 0; // text before this is in written
    std::size_t next = 0;   // of changed
    auto copyUpTo = [&](std::size_t end) {
        written.append(text.substr(copied, end - copied));
        copied = end;
    };
    auto insertAdded = [&](std::size_t at, bool needsLineEndFirst) {
        copyUpTo(at);
        if (needsLineEndFirst)
            written += lineEnd;
        written += added;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (next < changed.size() && changed[next].first == i) {
            copyUpTo(lines[i].begin);
            written += changed[next].second;
            copied = lines[i].end;
            while (next < changed.size() && changed[next].first == i)
                ++next;
        }
        if (places.sectionFound && i == places.lastLineOfSection && !added.empty()) {
            const LineSpan& anchor = lines[i];
            if (anchor.next > anchor.end)
                insertAdded(anchor.next, false);
            else
                insertAdded(anchor.end, true);
        }
    }
    copyUpTo(text.size());
    if (!places.sectionFound && !added.empty()) {
        if (!written.empty() && !EndsWithLineEnd(written))
            written += lineEnd;
        written += kSectionOpen;
        written += section;
        written += kSectionClose;
        written += lineEnd + added;
    }
    return written;
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 || errno != ENOENT;
}

} // namespace

std::vector<std::optional<std::string>>
IniFile::ReadKeys(std::string_view section, std::span<const std::string_view> keys) const
{
    std::vector<std::optional<std::string>> values(keys.size());
    const std::optional<std::string> text = ReadWholeFile(path_);
    if (!text)
        return values;
    const std::vector<LineSpan> lines = SplitProfileLines(*text);
    const SectionPlaces places = FindKeys(*text, lines, section, keys);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (const auto& line = places.keys[k].keyLine) {
            std::string_view raw = ParseLine(LineText(*text, lines[*line])).value;
            values[k] = std::string(Unquote(Trim(raw)).substr(0, kMaxIniValueBytes));
        }
    }
    return values;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const
{
    return ReadKeys(section, std::span(&key, 1)).front();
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
    ReplaceFileAtomically(path_, WithKeysWritten(text.value_or(""), section, entries), errorText);
}

} // namespace qnd
