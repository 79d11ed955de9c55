/*
 * Reads the manifest out of a version file and checks received bytes against it; the SHA-256 and
 * byte count helpers here also serve the update journal. FromVersionFile sorts the lines into
 * notes, which it skips, and entries, which must be whole. Vouches then compares a file's size and
 * digest with the entries kept for its path. An unusable manifest gives nullopt, while a file
 * without entries gives an empty manifest, and callers can tell the two apart.
 */
#include <update/update_manifest.h>

#include <fileio/data_files.h>

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qnd {

namespace {

constexpr std::size_t kSha256HexDigits = 64;
constexpr char kHexDigits[] = "0123456789abcdef";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Runs of spaces and tabs count as one separator, and blanks at either end give no empty word. The
// words are views into line and live only as long as its text does.
std::vector<std::string_view> BlankSeparated(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        if (at > start)
            words.push_back(line.substr(start, at - start));
    }
    return words;
}

// Takes either case but returns lower case, because Vouches compares the result as text with what
// Sha256Hex writes.
std::optional<std::string> ParseHash(std::string_view text)
{
    if (text.size() != kSha256HexDigits)
        return std::nullopt;
    std::string lower;
    for (char c : text) {
        const char l = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
        if (std::string_view(kHexDigits).find(l) == std::string_view::npos)
            return std::nullopt;
        lower.push_back(l);
    }
    return lower;
}

bool IsDataFilePath(std::string_view path)
{
    return std::any_of(kUpdateDataFiles.begin(), kUpdateDataFiles.end(),
                       [path](const UpdateFile& file) { return path == file.serverPath; });
}

// The first word of an entry, or what is left of it in a line cut short:
// a path in a data file's folder, or a beginning of a data file's path.
bool BeginsLikeEntry(std::string_view word)
{
    return std::any_of(kUpdateDataFiles.begin(), kUpdateDataFiles.end(),
                       [word](const UpdateFile& file) {
                           const std::string_view path = file.serverPath;
                           // For "qnd/cardlist_off.csv" the folder is "qnd/". So "qnd/other"
                           // counts as an entry by its folder and "qn" as a cut path, while "note"
                           // is neither. A server path without '/' would give an empty folder, and
                           // every word would then count.
                           const std::string_view folder = path.substr(0, path.rfind('/') + 1);
                           return word.starts_with(folder) || path.starts_with(word);
                       });
}

// Lets unique_ptr free the context on every way out of Sha256Hex, the throw included.
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::optional<std::uint64_t> ParseByteCount(std::string_view text)
{
    std::uint64_t size = 0;
    const char* end = text.data() + text.size();
    // For an unsigned type from_chars takes no sign and no leading blank. "25x" stops before the
    // end and a number over 64 bits sets error, so both are refused.
    const auto [stop, error] = std::from_chars(text.data(), end, size);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return size;
}

std::string Sha256Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        throw std::runtime_error("SHA-256 is not available");
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the 32 digest bytes give 64 digits in the usual order.
        hex.push_back(kHexDigits[digest[i] >> 4]);
        hex.push_back(kHexDigits[digest[i] & 0x0F]);
    }
    return hex;
}

std::string ManifestLine(std::string_view path, std::string_view bytes)
{
    return std::string(path) + " " + std::to_string(bytes.size()) + " " + Sha256Hex(bytes);
}

std::optional<UpdateManifest> UpdateManifest::FromVersionFile(const LineList& versionFile)
{
    UpdateManifest manifest;
    for (std::size_t i = 1; i < versionFile.Count(); ++i) {
        const std::vector<std::string_view> words = BlankSeparated(versionFile.Get(i));
        if (words.empty() || !BeginsLikeEntry(words[0]))
            continue;
        // A line that begins like an entry is never passed over as a note: one cut after its size
        // has two words and refuses the whole manifest.
        if (words.size() != 3 || !IsDataFilePath(words[0]))
            return std::nullopt;
        const auto size = ParseByteCount(words[1]);
        auto hash = ParseHash(words[2]);
        if (!size || !hash)
            return std::nullopt;
        // A path listed twice is kept twice, and Vouches then asks the bytes to agree with both.
        manifest.entries_.push_back({std::string(words[0]), *size, std::move(*hash)});
    }
    return manifest;
}

bool UpdateManifest::Vouches(std::string_view path, std::string_view bytes) const
{
    bool listed = false;
    std::optional<std::string> hash; // computed once, and only when needed
    for (const Entry& entry : entries_) {
        if (entry.path != path)
            continue;
        listed = true;
        // The cheap test comes first, so bytes of the wrong length are refused without being
        // hashed.
        if (entry.size != bytes.size())
            return false;
        if (!hash)
            hash = Sha256Hex(bytes);
        if (*hash != entry.sha256)
            return false;
    }
    // Still false when no entry names path, so an empty manifest vouches for no file.
    return listed;
}

} // namespace qnd
