#pragma once
// The manifest of an update folder. After its version line, the version file
// lists each data file on a line of its own:
//
//     qnd/cardlist_off.csv 2555 5f1c...e9   (path, size in bytes, SHA-256)
//
// the three separated by blanks, the hash in 64 hexadecimal digits: the
// bytes the server serves for that path, one of the four data files.
// Readers that take only the first line of the version file are not
// disturbed by it, and a publisher's other lines (a note on the second line,
// as older folders carry) are not read: only a line that begins like an
// entry, with a path in the data files' folder or a beginning of one, is
// taken, and must then be a whole entry.
#include <text/linelist.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

// The SHA-256 of bytes in 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

// A size in bytes written in decimal digits and nothing else.
std::optional<std::uint64_t> ParseByteCount(std::string_view text);

// The manifest line for the file served at path with these bytes.
std::string ManifestLine(std::string_view path, std::string_view bytes);

class UpdateManifest {
public:
    // The entries of the lines after the first. A line whose first word
    // lies in the data files' folder ("qnd/...") or is a beginning of a data
    // file's path must be an entry naming one of the four data files: a
    // version file cut inside an entry, or damaged in one, gives nothing.
    // Other lines are notes and are not read. A version line alone (or with
    // notes) gives an empty manifest.
    static std::optional<UpdateManifest> FromVersionFile(const LineList& versionFile);

    // A version file without entries vouches for nothing and asks for
    // nothing.
    bool Empty() const { return entries_.empty(); }
    // True when the manifest lists path and bytes agree with every entry
    // it holds for path.
    bool Vouches(std::string_view path, std::string_view bytes) const;

private:
    struct Entry {
        std::string path;
        std::uint64_t size = 0;
        std::string sha256;
    };
    std::vector<Entry> entries_;
};

} // namespace qnd
