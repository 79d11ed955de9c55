#pragma once
// The journal of an update's store: the one file that tells a start-up after
// a crash which temporary files hold the new data files and which version
// they are. It is written before the first temporary file, so that every
// file the store makes is named somewhere a later start looks, and it names
// nothing but the four data files (each in the data folder, or the file a
// data file that is a link points at) and a temporary file beside each.
//
// The journal is text, one line per item, each ended by LF:
//     Quendle update journal 1
//     version <hex>
//     file <hex of the temporary file> <hex of the final name> <size> <SHA-256>   (four)
//     end <SHA-256 of every byte before this line>
// Versions and paths may hold any byte, so they are written in hexadecimal.
// A name without '/' lies in the data folder. The end line makes a journal
// cut anywhere, or damaged, count as incomplete.
#include <fileio/data_files.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

// In the data folder from before the store's first temporary file until
// after DataVer is recorded and every file renamed.
inline constexpr const char* kUpdateJournalName = "qnd_update.journal";
// A real journal is under 1 KB, a few KB with long paths of linked data
// files; a larger file is no journal of ours and is cleared away unread.
inline constexpr std::size_t kMaxJournalBytes = 64 * 1024;

inline constexpr std::size_t kJournalFileCount = kUpdateDataFiles.size();

struct JournalEntry {
    std::string temporary; // full paths
    std::string target;
    std::uint64_t size = 0;
    std::string sha256;

    bool operator==(const JournalEntry&) const = default;
};

struct Journal {
    std::string version;
    std::array<JournalEntry, kJournalFileCount> entries; // in the order of kUpdateDataFiles

    bool operator==(const Journal&) const = default;
};

// The file the store replaces for each data file, in the order of
// kUpdateDataFiles: "<appDir><stored name>", or the file its symbolic links
// point at in the end. Empty where the links loop or cannot be read.
using DataTargets = std::array<std::string, kJournalFileCount>;
DataTargets DataFileTargets(const std::string& appDir);

// True when text could have been a version line and can stand as a value
// of qnd.ini: not empty, and without CR, LF or NUL, which would end a line
// of either file.
bool IsVersionLine(std::string_view text);

std::string ComposeJournal(const std::string& appDir, const Journal& journal);

// The journal that text holds, when it is whole, its version is a version
// line, and entry i names targets[i] and a temporary file of ours beside it.
// Anything else is no journal at all: nothing it names may be touched.
std::optional<Journal> ReadJournal(const std::string& appDir, std::string_view text,
                                   const DataTargets& targets);

} // namespace qnd
