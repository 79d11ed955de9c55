// qnd_publish: lays out the folder the online update fetches from, ready to be
// served as it is by any static HTTP server. The data maintainer gives the
// four data files and the new data version; the folder gets them under qnd/
// in the form the program stores them (Shift-JIS, CR LF after every line) and
// the version file that makes clients take them: the version line, then one
// manifest line per data file with its size and SHA-256, which clients check
// every received file against.
//
// Everything is checked before the first byte is written, so a rejected run
// leaves a folder that is being served exactly as it was.

#include "source_text.h"

#include <fileio/data_files.h>
#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <text/cp932.h>
#include <text/linelist.h>
#include <update/update_manifest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qnd {
namespace {

namespace fs = std::filesystem;

constexpr int kExitDone = 0;
constexpr int kExitWriteFailed = 1;
constexpr int kExitRejected = 2;

constexpr const char* kUsage =
    "usage: qnd_publish [--from-utf8] --version VERSION --out FOLDER\n"
    "                   CARDLIST EXLIST REVLIST HISTORY\n"
    "\n"
    "Lays out an update folder for Quendle's online update. FOLDER/qnd/ gets\n"
    "cardlist_off.csv, ex_list.csv, revlist.csv and card_history.txt from the\n"
    "four files, in Shift-JIS with CR LF line ends, and last newest.dat: the\n"
    "line VERSION, then one line per data file with its path, its size in\n"
    "bytes and its SHA-256, which clients check the files they receive\n"
    "against. Serve FOLDER at the address Quendle was built with.\n"
    "\n"
    "  --from-utf8        the four files are UTF-8 (otherwise Shift-JIS)\n"
    "  --version VERSION  the data version; a client updates when VERSION is\n"
    "                     greater, compared as text byte by byte, than the\n"
    "                     version it holds (\"0\" at first), so 10 < 9\n"
    "  --out FOLDER       the folder to lay out, created when missing\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 laid out, 1 a file could not be written, 2 wrong arguments\n"
    "or input (nothing written).\n";

constexpr std::size_t kInputCount = kUpdateDataFiles.size();

struct Options {
    bool fromUtf8 = false;
    std::optional<std::string> version;
    std::optional<std::string> out;
    std::vector<std::string> inputs; // in the order of kUpdateDataFiles
};

enum class Parsed { Run, Help, Wrong };

// Takes the value of an option that needs one; false when it is missing or
// the option was given twice.
bool TakeValue(std::optional<std::string>& slot, int& at, int argc, char** argv)
{
    if (slot || at + 1 >= argc)
        return false;
    slot = argv[++at];
    return true;
}

Parsed ParseArguments(int argc, char** argv, Options& options)
{
    for (int at = 1; at < argc; ++at) {
        const std::string_view arg = argv[at];
        if (arg == "--help")
            return Parsed::Help;
        if (arg == "--from-utf8") {
            options.fromUtf8 = true;
        } else if (arg == "--version") {
            if (!TakeValue(options.version, at, argc, argv))
                return Parsed::Wrong;
        } else if (arg == "--out") {
            if (!TakeValue(options.out, at, argc, argv))
                return Parsed::Wrong;
        } else if (arg.starts_with("--")) {
            return Parsed::Wrong;
        } else {
            options.inputs.emplace_back(arg);
        }
    }
    const bool complete = options.version && options.out && options.inputs.size() == kInputCount;
    return complete ? Parsed::Run : Parsed::Wrong;
}

void Complain(const std::string& message)
{
    std::fprintf(stderr, "qnd_publish: %s\n", message.c_str());
}

// The version line as clients will read it. The command line is UTF-8 text;
// the version file, like everything the program reads, is Shift-JIS.
std::optional<std::string> CheckVersion(const std::string& version)
{
    if (version.empty()) {
        Complain("the version is empty; an empty version is never newer");
        return std::nullopt;
    }
    if (version.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        Complain("the version holds a line break or NUL; it must be one line");
        return std::nullopt;
    }
    auto sjis = FromUtf8(version);
    if (!sjis)
        Complain("the version holds a character Shift-JIS cannot hold");
    return sjis;
}

// One data file as it goes on the server.
std::optional<std::string> PrepareDataFile(const std::string& path, SourceEncoding encoding)
{
    std::string problem;
    auto sjis = ReadAsShiftJis(path, encoding, problem);
    if (!sjis) {
        Complain(problem);
        return std::nullopt;
    }
    // The program stops reading a file at a NUL byte; whatever follows would
    // silently vanish on every client.
    if (sjis->find('\0') != std::string::npos) {
        Complain(path + " holds a NUL byte; the program would read nothing after it");
        return std::nullopt;
    }
    LineList lines;
    lines.LoadFromBytes(*sjis);
    // No lines would be an empty file on the server, and the program takes
    // an empty download for no response: every client's update would fail.
    if (lines.Empty()) {
        Complain(path + " has no lines; clients would take it for a failed download");
        return std::nullopt;
    }
    return lines.ToBytes();
}

// True when path is missing or a folder (possibly through a link).
bool IsFolderOrMissing(const fs::path& path)
{
    std::error_code ec;
    const auto status = fs::status(path, ec);
    return !fs::exists(status) || fs::is_directory(status);
}

bool CheckOutFolder(const fs::path& out)
{
    const fs::path serverFolder = (out / kVersionFilePath).parent_path();
    for (const fs::path& folder : {out, serverFolder}) {
        if (!IsFolderOrMissing(folder)) {
            Complain(folder.string() + " exists and is not a folder");
            return false;
        }
    }
    return true;
}

// The version line, then the manifest of the files as they are served.
std::string VersionFile(const std::string& version,
                        const std::array<std::string, kInputCount>& contents)
{
    std::string bytes = version + "\r\n";
    for (std::size_t i = 0; i < kInputCount; ++i)
        bytes += ManifestLine(kUpdateDataFiles[i].serverPath, contents[i]) + "\r\n";
    return bytes;
}

void WriteFile(const fs::path& path, std::string_view bytes)
{
    ReplaceFileAtomically(path.string(), bytes,
                          FormatFileMessage("cannot write %s", path.string()));
}

int Publish(const Options& options)
{
    const auto version = CheckVersion(*options.version);
    if (!version)
        return kExitRejected;
    const auto encoding = options.fromUtf8 ? SourceEncoding::Utf8 : SourceEncoding::ShiftJis;
    std::array<std::string, kInputCount> contents;
    for (std::size_t i = 0; i < kInputCount; ++i) {
        auto bytes = PrepareDataFile(options.inputs[i], encoding);
        if (!bytes)
            return kExitRejected;
        contents[i] = std::move(*bytes);
    }
    const fs::path out = *options.out;
    if (!CheckOutFolder(out))
        return kExitRejected;

    const fs::path versionFile = out / kVersionFilePath;
    std::error_code ec;
    fs::create_directories(versionFile.parent_path(), ec);
    if (ec) {
        Complain("cannot create " + versionFile.parent_path().string() + ": " + ec.message());
        return kExitWriteFailed;
    }
    try {
        for (std::size_t i = 0; i < kInputCount; ++i)
            WriteFile(out / kUpdateDataFiles[i].serverPath, contents[i]);
        // The version file goes last: clients fetch it first and take its
        // version as the promise that the data files are in place. Written
        // any earlier, a client could see the new version while the folder
        // still holds old files, store those, and record them as up to date.
        WriteFile(versionFile, VersionFile(*version, contents));
    } catch (const FileError& e) {
        Complain(e.what());
        return kExitWriteFailed;
    }
    return kExitDone;
}

} // namespace
} // namespace qnd

int main(int argc, char** argv)
{
    qnd::Options options;
    switch (qnd::ParseArguments(argc, argv, options)) {
    case qnd::Parsed::Help:
        std::fputs(qnd::kUsage, stdout);
        return qnd::kExitDone;
    case qnd::Parsed::Wrong:
        std::fputs(qnd::kUsage, stderr);
        return qnd::kExitRejected;
    case qnd::Parsed::Run:
        break;
    }
    return qnd::Publish(options);
}
