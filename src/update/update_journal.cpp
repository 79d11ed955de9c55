/*
 * Turns a Journal into text and back, and accepts only text that is whole and names the expected
 * files. ReadJournal checks the size, the line count and the closing digest before it looks at the
 * header, the version and the entries. Every entry is compared with the target that the caller
 * passes in, normally from DataFileTargets, so the text can confirm a target but not choose one.
 * JournalName and FullPath are each other's inverse and need the same kind of appDir, ending with
 * "/".
 */
#include <update/update_journal.h>

#include <fileio/whole_file.h>
#include <update/update_manifest.h>

#include <charconv>
#include <system_error>
#include <vector>

namespace qnd {

namespace {

constexpr std::string_view kJournalHeader = "Quendle update journal 1";
constexpr std::string_view kVersionKey = "version ";
constexpr std::string_view kFileKey = "file ";
constexpr std::string_view kEndKey = "end ";
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::size_t kSha256HexLength = 64;
// Header, version, the files, end.
constexpr std::size_t kJournalLines = kJournalFileCount + 3;

// Two lower-case digits per byte, the only form FromHex reads back.
std::string Hex(std::string_view bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Unsigned first: a char of 0x80 or above may be negative, and its shifted value would
        // index outside the digits.
        const auto byte = static_cast<unsigned char>(c);
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0x0f];
    }
    return hex;
}

// Refuses an odd length, upper-case digits and anything else that Hex does not write. An empty
// text gives an empty string, not a failure, so callers test for that themselves.
std::optional<std::string> FromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        const auto high = kHexDigits.find(hex[at]);
        const auto low = kHexDigits.find(hex[at + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos)
            return std::nullopt;
        // "4a" gives 4 * 16 + 10 = 74, the letter J.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

bool IsSha256Hex(std::string_view text)
{
    return text.size() == kSha256HexLength &&
           text.find_first_not_of(kHexDigits) == std::string_view::npos;
}

// A path as the journal names it: relative when it lies in the data folder,
// so that a data folder moved after a crash is still recovered.
std::string JournalName(const std::string& appDir, const std::string& path)
{
    // With appDir "/d/", "/d/a.csv" becomes "a.csv", while "/d/sub/a.csv" stays whole: a shortened
    // name must hold no '/', or FullPath would take it for a full path.
    if (path.starts_with(appDir) && path.find('/', appDir.size()) == std::string::npos)
        return path.substr(appDir.size());
    return path;
}

std::string FullPath(const std::string& appDir, const std::string& name)
{
    return name.find('/') == std::string::npos ? appDir + name : name;
}

// The lines of text, each of which must end with LF; nothing when there are
// not exactly as many as a journal has.
std::optional<std::vector<std::string_view>> JournalLines(std::string_view text)
{
    // This also makes every find in the loop below succeed, because what remains is either empty
    // or still ends with LF.
    if (!text.ends_with('\n'))
        return std::nullopt;
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // Tested before the push, so a text of many short lines stops at the eighth.
        if (lines.size() == kJournalLines)
            return std::nullopt;
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() != kJournalLines)
        return std::nullopt;
    return lines;
}

// Splits at each single blank. Two blanks in a row give an empty field, which shifts the later
// fields and raises their count; a blank at the very end adds none.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const auto blank = line.find(' ');
        fields.push_back(line.substr(0, blank));
        if (blank == std::string_view::npos)
            break;
        line.remove_prefix(blank + 1);
    }
    return fields;
}

// Only the target the table gives for this data file, and a temporary file
// of ours beside it, are ever renamed or removed.
std::optional<JournalEntry> ParseEntry(const std::string& appDir, std::string_view line,
                                       const std::string& wantedTarget)
{
    // An empty wantedTarget means the data file's links could not be followed, so no entry can
    // match it.
    if (!line.starts_with(kFileKey) || wantedTarget.empty())
        return std::nullopt;
    const std::vector<std::string_view> fields = Fields(line.substr(kFileKey.size()));
    if (fields.size() != 4 || !IsSha256Hex(fields[3]))
        return std::nullopt;
    const auto temporary = FromHex(fields[0]);
    const auto target = FromHex(fields[1]);
    const auto size = ParseByteCount(fields[2]);
    if (!temporary || !target || !size || temporary->empty() ||
        FullPath(appDir, *target) != wantedTarget)
        return std::nullopt;
    // The paths are made full here, so an entry read in a moved data folder points into the folder
    // as it is now.
    JournalEntry entry{FullPath(appDir, *temporary), wantedTarget, *size, std::string(fields[3])};
    if (!IsTemporaryBeside(entry.temporary, entry.target))
        return std::nullopt;
    return entry;
}

} // namespace

DataTargets DataFileTargets(const std::string& appDir)
{
    // A target that cannot be found becomes an empty string, which makes ParseEntry refuse the
    // whole journal.
    DataTargets targets;
    for (std::size_t i = 0; i < kJournalFileCount; ++i)
        targets[i] = ReplacementTarget(appDir + kUpdateDataFiles[i].storedName).value_or("");
    return targets;
}

bool IsVersionLine(std::string_view text)
{
    // The length 3 is given because a view made from the literal alone would end before the NUL
    // and not look for it.
    return !text.empty() &&
           text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Each sha256 is written as it stands and must already be 64 lower-case digits, or ReadJournal
// will refuse the result.
std::string ComposeJournal(const std::string& appDir, const Journal& journal)
{
    std::string text(kJournalHeader);
    text += "\n";
    text += std::string(kVersionKey) + Hex(journal.version) + "\n";
    for (const JournalEntry& entry : journal.entries)
        text += std::string(kFileKey) + Hex(JournalName(appDir, entry.temporary)) + " " +
                Hex(JournalName(appDir, entry.target)) + " " + std::to_string(entry.size) + " " +
                entry.sha256 + "\n";
    // The digest is taken before the end line is appended, so it covers everything up to and
    // including the LF of the last file line.
    text += std::string(kEndKey) + Sha256Hex(text) + "\n";
    return text;
}

std::optional<Journal> ReadJournal(const std::string& appDir, std::string_view text,
                                   const DataTargets& targets)
{
    // Comes before the splitting and hashing, which bounds the work spent on a foreign file.
    if (text.size() > kMaxJournalBytes)
        return std::nullopt;
    const auto lines = JournalLines(text);
    if (!lines)
        return std::nullopt;
    const std::string_view endLine = lines->back();
    // Drops the end line and its LF, the 1, which leaves exactly the bytes ComposeJournal hashed.
    const std::string_view body = text.substr(0, text.size() - endLine.size() - 1);
    if (!endLine.starts_with(kEndKey) || endLine.substr(kEndKey.size()) != Sha256Hex(body))
        return std::nullopt;
    if ((*lines)[0] != kJournalHeader || !(*lines)[1].starts_with(kVersionKey))
        return std::nullopt;
    auto version = FromHex((*lines)[1].substr(kVersionKey.size()));
    if (!version || !IsVersionLine(*version))
        return std::nullopt;
    Journal journal{std::move(*version), {}};
    // Entry i must match targets[i], so the same four files in another order are refused. One bad
    // entry refuses the whole journal, and the caller never gets part of one.
    for (std::size_t i = 0; i < kJournalFileCount; ++i) {
        auto entry = ParseEntry(appDir, (*lines)[2 + i], targets[i]);
        if (!entry)
            return std::nullopt;
        journal.entries[i] = std::move(*entry);
    }
    return journal;
}

} // namespace qnd
