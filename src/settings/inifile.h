#pragma once
// An INI file read and written key by key, after the manner of the classic
// profile functions: section and key names match without regard to ASCII
// letter case; blanks around names and values are trimmed; a value in
// matching double or single quotes is read without them; lines beginning
// with ';' are comments; the first of duplicate sections or keys is the one
// read and written; a value is read up to 2,047 bytes.
//
// Every WriteString (or WriteStrings) is one whole update of the file, made
// atomically, that changes only the lines of its keys (or adds a key after
// the last line of its section that is not blank, comment lines included, or
// adds the section at the end) and keeps every other line, key and section in
// place and in order. A file written from scratch has CR LF line ends; an
// existing file keeps the line ends it has.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {

inline constexpr std::size_t kMaxIniValueBytes = 2047;

struct IniEntry {
    std::string_view key;
    std::string_view value;
    // Written only when the section holds no such key yet: a value another
    // program wrote stands.
    bool onlyIfMissing = false;
};

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    // The key's value, or nothing when the file, the section or the key is
    // missing.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The values of several keys, as Read gives each, from one reading and
    // one pass over the file.
    std::vector<std::optional<std::string>> ReadKeys(std::string_view section,
                                                     std::span<const std::string_view> keys) const;

    // Throws FileError "%s に書き込めません" with the file's path when the
    // file cannot be written; the file is then as it was before the call.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // The keys in order, as that many WriteString calls would leave the file,
    // in a single update made from one reading and one pass over the file: a
    // failure leaves the file as it was, with none of them written.
    void WriteStrings(std::string_view section, std::span<const IniEntry> entries);

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace qnd
