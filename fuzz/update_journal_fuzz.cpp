// The update journal's reader, which start-up runs on whatever file lies in
// the data folder under the journal's name. For any bytes: a journal taken
// names only the table's targets, each with a temporary file of ours beside
// it, and a version that is a version line, and reads back the same once
// written again. The bytes also make a journal of their own (a version and
// the temporary files' names), which is read back exactly when its version
// is a version line.
#include <update/update_journal.h>
#include <update/update_manifest.h>

#include <fileio/whole_file.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kAppDir = "/nonexistent/quendle/";
// One of the data files is a link to a file outside the data folder.
const qnd::DataTargets kTargets{
    "/nonexistent/quendle/cardlist_off.csv",
    "/nonexistent/quendle/ex_list.csv",
    "/nonexistent/mine/revisions.csv",
    "/nonexistent/quendle/card_history.txt",
};
constexpr std::string_view kSuffixChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckTaken(const qnd::Journal& journal)
{
    Check(qnd::IsVersionLine(journal.version));
    for (std::size_t i = 0; i < journal.entries.size(); ++i) {
        const qnd::JournalEntry& entry = journal.entries[i];
        Check(entry.target == kTargets[i]);
        Check(qnd::IsTemporaryBeside(entry.temporary, entry.target));
    }
    const auto again = qnd::ReadJournal(kAppDir, qnd::ComposeJournal(kAppDir, journal), kTargets);
    Check(again && *again == journal);
}

// A journal the store could write, its version and names taken from bytes.
void CheckMade(std::string_view bytes)
{
    qnd::Journal journal;
    const std::size_t half = bytes.size() / 2;
    journal.version = std::string(bytes.substr(0, half));
    std::string_view rest = bytes.substr(half);
    for (std::size_t i = 0; i < journal.entries.size(); ++i) {
        std::string suffix;
        for (int k = 0; k < 6; ++k) {
            const unsigned char c = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
            if (!rest.empty())
                rest.remove_prefix(1);
            suffix += kSuffixChars[c % kSuffixChars.size()];
        }
        const std::string& target = kTargets[i];
        journal.entries[i] = {qnd::FolderOfPath(target) + "/." + qnd::NameOfPath(target) + "." +
                                  suffix,
                              target, journal.version.size() * i, qnd::Sha256Hex(suffix)};
    }
    const auto read = qnd::ReadJournal(kAppDir, qnd::ComposeJournal(kAppDir, journal), kTargets);
    Check(read.has_value() == qnd::IsVersionLine(journal.version));
    if (read)
        Check(*read == journal);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto journal = qnd::ReadJournal(kAppDir, bytes, kTargets))
        CheckTaken(*journal);
    CheckMade(bytes);
    return 0;
}
