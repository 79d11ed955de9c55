#include <fileio/data_folder.h>

#include <fileio/file_error.h>
#include <fileio/whole_file.h>

#include <filesystem>
#include <system_error>

namespace qnd {

namespace {

namespace fs = std::filesystem;

constexpr const char* kInstalledDataSubdir = "share/quendle/";

bool Exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// The folder text with one trailing '/'.
std::string AsFolder(fs::path folder)
{
    std::string text = folder.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

// With the pattern known here, GCC 12 takes the string replacement inside
// for an overlapping copy (-Wrestrict, GCC bug 105329) that cannot happen.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string CannotCreateText(const std::string& path)
{
    return FormatFileMessage(kCannotCreateMessage, path);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace

std::string InstalledDataDir(const std::string& exeDir)
{
    // "<prefix>/bin/" less its trailing separator is "<prefix>/bin", whose
    // parent is the prefix.
    const fs::path bin = fs::path(exeDir).lexically_normal();
    const fs::path prefix = (bin.has_filename() ? bin : bin.parent_path()).parent_path();
    return AsFolder(prefix / kInstalledDataSubdir);
}

bool IsPortableFolder(const std::string& exeDir, std::span<const char* const> names)
{
    for (const char* name : names) {
        if (Exists(exeDir + name))
            return true;
    }
    return false;
}

std::string ChooseAppDir(const std::string& exeDir, const std::string& userDir,
                         std::span<const char* const> names)
{
    if (userDir.empty() || IsPortableFolder(exeDir, names))
        return exeDir;
    return AsFolder(userDir);
}

void SeedDataFolder(const std::string& appDir, const std::string& installedDir,
                    std::span<const char* const> names)
{
    // A folder that cannot be made shows as the first copy that fails.
    std::error_code ignored;
    fs::create_directories(appDir, ignored);
    for (const char* name : names) {
        const std::string target = appDir + name;
        const std::string source = installedDir + name;
        if (Exists(target) || !Exists(source))
            continue;
        const std::string errorText = CannotCreateText(target);
        const auto bytes = ReadWholeFile(source);
        if (!bytes)
            throw FileError(errorText);
        // Written under a temporary name and renamed into place, so a copy
        // cut short never leaves a partial file that would count as present
        // at the next start.
        ReplaceFileAtomically(target, *bytes, errorText);
    }
}

} // namespace qnd
