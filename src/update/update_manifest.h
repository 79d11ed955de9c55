#pragma once
// The manifest of an update folder. After its version line, the version file
// lists each data file on a line of its own:
//
//     qnd/cardlist_off.csv 2555 5f1c...e9   (path, size in bytes, SHA-256)
//
// the three separated by blanks, the hash in 64 hexadecimal digits: the
// bytes the server serves for that path. Readers that take only the first
// line of the version file are not disturbed by it.
#include <text/linelist.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

// The SHA-256 of bytes in 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

// The manifest line for the file served at path with these bytes.
std::string ManifestLine(std::string_view path, std::string_view bytes);

class UpdateManifest {
public:
    // The entries among the lines after the first; a line that is not an
    // entry is not looked at, as earlier readers did not look at any.
    static UpdateManifest FromVersionFile(const LineList& versionFile);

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
