#pragma once
// An error the file system raises in the middle of an operation: a file that
// cannot be created or written. The program's own operations report their
// failures by result values; this is the one kind of failure that is thrown,
// and it ends at the window layer's default error report, which shows what()
// in a message box and lets the program run on.
//
// what() is UTF-8: the message is shown as it stands and names a file-system
// path, which on Linux is UTF-8 already.

#include <stdexcept>
#include <string>
#include <string_view>

namespace qnd {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the single "%s" of a message pattern with a path. The text is
// built from the two ends of the pattern rather than replaced in place: GCC's
// optimiser cannot rule out an overlap in std::string::replace and warns.
inline std::string FormatFileMessage(std::string_view pattern, std::string_view path)
{
    constexpr std::string_view kPlaceholder = "%s";
    const auto at = pattern.find(kPlaceholder);
    if (at == std::string_view::npos)
        return std::string(pattern);
    std::string text;
    text.reserve(pattern.size() - kPlaceholder.size() + path.size());
    text.append(pattern.substr(0, at));
    text.append(path);
    text.append(pattern.substr(at + kPlaceholder.size()));
    return text;
}

// The texts of the two file errors the program can raise.
inline constexpr const char* kCannotWriteMessage = "%s に書き込めません";
inline constexpr const char* kCannotCreateMessage = "ファイル %s を作成できません";
inline std::string CannotCreateText(std::string_view path)
{
    return FormatFileMessage(kCannotCreateMessage, path);
}
// What the window says when a data file is not read because of its size, and
// when a load (or any step) finds no memory: the lists stay as they were.
inline constexpr const char* kTooLargeMessage = "ファイル %s が大きすぎます";
inline constexpr const char* kOutOfMemoryMessage =
    "メモリが足りません。カードデータは元のままです。";

} // namespace qnd
