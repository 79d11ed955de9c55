#pragma once
// Reading and replacing whole files. Replacement is atomic: the new content
// goes to a temporary file in the same folder, is flushed to the disk and then
// renamed over the old file, so a full disk or a crash leaves either the old
// file or the new one, never a truncated mix.

#include <optional>
#include <string>
#include <string_view>

namespace qnd {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces (or creates) the file at path with bytes. An existing file keeps
// its permission bits; a new one gets 0666 less the umask. On any failure the
// temporary file is removed, the old file is left as it was, and FileError is
// thrown with errorText.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const std::string& errorText);

} // namespace qnd
