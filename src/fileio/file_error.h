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

namespace qnd {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the single "%s" of a message pattern with a path.
inline std::string FormatFileMessage(const std::string& pattern, const std::string& path)
{
    std::string text = pattern;
    if (auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

// The texts of the two file errors the program can raise.
inline constexpr const char* kCannotWriteMessage = "%s に書き込めません";
inline constexpr const char* kCannotCreateMessage = "ファイル %s を作成できません";

} // namespace qnd
