// IniFile::WriteString on any file content, then Read. The input is
//   byte 0: section length, byte 1: key length, bytes 2-3: value length
//   (little-endian), then the section, key and value bytes, then the file.
// Lengths past the end of the input are cut to what is there.
//
// A written value reads back as written, cut to 2,047 bytes, when the triple
// is inside the domain the file format can carry:
//   - no CR or LF anywhere (they end lines);
//   - no blank (space, tab) at either end of any of the three (trimmed);
//   - a value not wrapped in a matching pair of quotes (taken off);
//   - a key not starting with ';' (comment) or '[' (header) and without '=';
//   - a section without ']' as a character of its own (the second byte of a
//     two-byte Shift-JIS character may be 0x5D), and not ending in a lone
//     lead byte, which would take the closing ']' as its second byte.
// NUL bytes are ordinary bytes and allowed. Outside the domain WriteString
// still runs, for the sanitizers, but nothing is checked.
//
// Every other key of the original content must read the same after the
// write. The keys to compare are found by a rough scan of the original lines;
// a name that is not really a key simply reads as nothing both times.
// ParseWholeNumber runs on the value and must read back numbers printed in
// each of its forms.
#include <fileio/whole_file.h>
#include <settings/inifile.h>
#include <settings/settings.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLineEnds = "\r\n";
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kMaxComparedKeys = 64;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// One folder for the whole run, on tmpfs when there is one: every write is
// synced to the disk, which tmpfs makes free.
class FuzzFolder {
public:
    FuzzFolder()
    {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/qnd_inifile_fuzz_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        path_ = pattern;
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
    ~FuzzFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File() const { return path_ + "/fuzz.ini"; }

private:
    std::string path_;
};

const FuzzFolder& Folder()
{
    static const FuzzFolder folder;
    return folder;
}

std::string_view Take(std::string_view& input, std::size_t length)
{
    std::string_view part = input.substr(0, length);
    input.remove_prefix(part.size());
    return part;
}

bool IsLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool HasCharacter(std::string_view text, char wanted)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == wanted)
            return true;
        if (IsLeadByte(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return false;
}

// The ']' after such a name would be read as the second byte of its last
// character.
bool EndsInLoneLeadByte(std::string_view text)
{
    bool lone = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        lone = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 == text.size();
        if (IsLeadByte(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return lone;
}

bool IsBlank(char c)
{
    return kBlanks.find(c) != std::string_view::npos;
}

bool Carried(std::string_view text)
{
    return text.find_first_of(kLineEnds) == std::string_view::npos &&
           (text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back())));
}

bool Quoted(std::string_view value)
{
    return value.size() >= 2 && value.front() == value.back() &&
           (value.front() == '"' || value.front() == '\'');
}

bool InDomain(std::string_view section, std::string_view key, std::string_view value)
{
    bool keyOk = key.find('=') == std::string_view::npos &&
                 (key.empty() || (key.front() != ';' && key.front() != '['));
    return Carried(section) && Carried(key) && Carried(value) && !Quoted(value) && keyOk &&
           !HasCharacter(section, ']') && !EndsInLoneLeadByte(section);
}

// Byte-wise ASCII case folding: it may call two different Shift-JIS names
// equal, which only skips a comparison, never reports a false failure.
bool RoughlySame(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y && (x | 0x20) != (y | 0x20))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text)
{
    auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

using KeyName = std::pair<std::string, std::string>;

std::vector<KeyName> RoughKeys(std::string_view text)
{
    std::vector<KeyName> keys;
    std::string section;
    while (!text.empty() && keys.size() < kMaxComparedKeys) {
        auto end = text.find_first_of(kLineEnds);
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.front() == '[') {
            section = std::string(Trim(line.substr(1, line.find(']') - 1)));
        } else if (auto eq = line.find('='); eq != std::string_view::npos) {
            keys.emplace_back(section, std::string(Trim(line.substr(0, eq))));
        }
    }
    return keys;
}

void CheckNumberForms(std::string_view bytes)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, bytes.data(), std::min(bytes.size(), sizeof bits));
    auto number = static_cast<std::int32_t>(bits);
    char text[32];
    std::snprintf(text, sizeof text, " \t%" PRId32, number);
    Check(qnd::ParseWholeNumber(text) == number);
    std::snprintf(text, sizeof text, "0x%" PRIX32, bits);
    Check(qnd::ParseWholeNumber(text) == number);
    std::snprintf(text, sizeof text, "+$%" PRIx32, bits);
    Check(qnd::ParseWholeNumber(text) == number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.size() < kHeaderBytes)
        return 0;
    std::size_t sectionLength = data[0];
    std::size_t keyLength = data[1];
    std::size_t valueLength = data[2] | static_cast<std::size_t>(data[3]) << 8;
    input.remove_prefix(kHeaderBytes);
    std::string_view section = Take(input, sectionLength);
    std::string_view key = Take(input, keyLength);
    std::string_view value = Take(input, valueLength);
    std::string_view content = input;

    (void)qnd::ParseWholeNumber(value);
    (void)qnd::ParseWholeNumber(content);
    CheckNumberForms(value);

    const std::string path = Folder().File();
    qnd::ReplaceFileAtomically(path, content, "cannot write the fuzz file");
    qnd::IniFile ini(path);

    std::vector<KeyName> others;
    std::vector<std::optional<std::string>> before;
    for (KeyName& name : RoughKeys(content)) {
        if (RoughlySame(name.first, section) && RoughlySame(name.second, key))
            continue;
        before.push_back(ini.Read(name.first, name.second));
        others.push_back(std::move(name));
    }

    ini.WriteString(section, key, value);
    if (!InDomain(section, key, value))
        return 0;

    Check(ini.Read(section, key) == value.substr(0, qnd::kMaxIniValueBytes));
    for (std::size_t i = 0; i < others.size(); ++i)
        Check(ini.Read(others[i].first, others[i].second) == before[i]);
    return 0;
}
