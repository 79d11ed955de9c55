/*
 * Exercises whole-file reading, FileText and atomic replacement on real files in a temporary
 * folder. The replacement tests share one pattern: set up files, modes or links with plain calls,
 * run ReplaceFileAtomically, then check the bytes, the permission bits and the folder's listing,
 * where a forgotten temporary file would show. Expected failures go through one helper that
 * demands a FileError with the caller's text, and the test then checks that the old state
 * survived. The FileText tests look at moving, reading in pieces and giving memory back.
 */
#include <fileio/file_error.h>
#include <fileio/whole_file.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using qnd::test::FileSizeLimit;

// Passed to every replacement here, and a failing one must report exactly this text.
const std::string kErrorText = "could not write the test file";

// gtest builds a new fixture for each test, so the listings checked below hold only what that test
// itself created.
class FileIoTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return dir_.File(name); }

    // Sets up contents without the replacement code under test, so a fault there can't hide in the
    // preparation.
    void WriteRaw(const std::string& name, const std::string& bytes) const
    {
        qnd::test::WriteFileBytes(PathOf(name), bytes);
    }

    // Lists the top level only, dot files included, so a temporary file left there breaks the
    // comparison. Sorted because directory iteration has no defined order.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const qnd::test::TempDir dir_{"qnd_fileio_"};
};

// Follows links, so a link's path gives its target's mode. The mask drops the file type and keeps
// the permission, setuid, setgid and sticky bits. If stat fails, the zeroed struct makes the
// result 0 besides the recorded failure.
mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// The umask can only be read by setting it, so it is cleared for a moment and put back at once. It
// belongs to the whole process: a file created between the two calls would get wider permissions.
mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Runs a replacement that must fail and checks the error's text.
void ExpectReplaceFails(const std::string& path, const std::string& bytes)
{
    try {
        qnd::ReplaceFileAtomically(path, bytes, kErrorText);
        // Reached only when the replacement returned normally. The failure isn't fatal, so the
        // caller's checks of what is on disk still run.
        ADD_FAILURE() << "no FileError for " << path;
    } catch (const qnd::FileError& error) {
        EXPECT_EQ(error.what(), kErrorText);
    }
}

// A text moved over another gives its mapping back and takes the other's.
TEST_F(FileIoTest, AFileTextMovedOverAnotherHoldsTheMovedBytes)
{
    WriteRaw("first.txt", "first");
    WriteRaw("second.txt", "second bytes");
    std::optional<qnd::FileText> first = qnd::FileText::Read(PathOf("first.txt"));
    std::optional<qnd::FileText> second = qnd::FileText::Read(PathOf("second.txt"));
    ASSERT_TRUE(first && second);
    *first = std::move(*second);
    EXPECT_EQ(first->Bytes(), "second bytes");
    // The source must end up empty and no longer refer to the mapping it handed over.
    EXPECT_TRUE(second->Bytes().empty());
}

} // namespace

TEST_F(FileIoTest, ReadWholeFileGivesEveryByteOrNothing)
{
    // The explicit length carries the NUL in the middle, which would otherwise end the text after
    // four bytes.
    const std::string bytes("a\r\nb\0c\rd\n\x83\x41\xff", 12);
    WriteRaw("data.bin", bytes);
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("data.bin")), bytes);

    WriteRaw("empty", "");
    // An empty file gives an empty string, which differs from the nullopt of a failed read.
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("empty")), "");

    EXPECT_EQ(qnd::ReadWholeFile(PathOf("missing")), std::nullopt);
    EXPECT_EQ(qnd::ReadWholeFile(dir_.Path().string()), std::nullopt); // a folder
}

// A large file read in pieces on several threads holds every byte in its
// place, however many pieces are asked for, and a file too small to split is
// read whole.
TEST_F(FileIoTest, FileTextReadInPiecesHoldsEveryByte)
{
    std::string bytes(13 * 1024 * 1024 + 5, '\0');
    // The page number is added so that the pattern doesn't simply repeat every 251 bytes. Bytes 4
    // MiB apart, for example, differ by 35 modulo 251, so a piece put that far off would be
    // noticed.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 4096) % 251);
    WriteRaw("large.bin", bytes);
    WriteRaw("small.bin", "small");
    std::vector<std::size_t> asked;
    // Runs the last piece first and on the calling thread, so the result can't depend on pieces
    // finishing in order. It also records how many pieces were really used.
    const qnd::PartRunner backwards = [&](std::size_t parts,
                                          const std::function<void(std::size_t)>& part) {
        asked.push_back(parts);
        for (std::size_t k = parts; k > 0; --k)
            part(k - 1);
    };
    for (std::size_t pieces : {1, 2, 3, 8}) {
        // Starts at the opposite of the expected value, so the check below proves that the call
        // set it.
        qnd::ReadStatus status = qnd::ReadStatus::Unreadable;
        const std::optional<qnd::FileText> file =
            qnd::FileText::Read(PathOf("large.bin"), bytes.size(), status, &backwards, pieces);
        ASSERT_TRUE(file);
        EXPECT_EQ(status, qnd::ReadStatus::Read);
        EXPECT_TRUE(file->Bytes() == bytes) << pieces << " pieces";
    }
    // One piece never reaches the runner, so four reads leave three entries. Asking for 8 gives 3,
    // because 13 MiB and 5 bytes hold only three pieces of 4 MiB.
    EXPECT_EQ(asked, (std::vector<std::size_t>{2, 3, 3})) << "pieces of 4 MiB at the least";
    qnd::ReadStatus status = qnd::ReadStatus::Unreadable;
    const auto small = qnd::FileText::Read(PathOf("small.bin"), 100, status, &backwards, 8);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->Bytes(), "small");
    EXPECT_EQ(asked.size(), 3u) << "a small file is read on the calling thread";
}

// A card file that ends in a long run of NUL bytes (a sparse file, say) keeps
// in memory only the pages its text needs: the rest is given back.
TEST_F(FileIoTest, ShrunkFileTextGivesBackItsTail)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string text = "1,a\r\n";
    WriteRaw("nul.csv", text + std::string(64 * page, '\0'));
    std::optional<qnd::FileText> file = qnd::FileText::Read(PathOf("nul.csv"));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Bytes().size(), text.size() + 64 * page);
    // Taken before the shrink, as the address is needed to probe pages the text no longer covers.
    // mincore wants a page-aligned address, so the text has to begin on a page boundary.
    char* start = const_cast<char*>(file->Bytes().data());
    file->Shrink(text.size());
    EXPECT_EQ(file->Bytes(), text);
    unsigned char resident = 0;
    EXPECT_EQ(::mincore(start, page, &resident), 0) << "the text's page stays";
    // mincore fails with ENOMEM for an address range that isn't mapped, which tells a released
    // page from one merely not resident.
    EXPECT_EQ(::mincore(start + page, page, &resident), -1) << "the pages past it are unmapped";
    EXPECT_EQ(errno, ENOMEM);
}

TEST_F(FileIoTest, ReplaceCreatesFileWithUmaskPermissions)
{
    // Large enough to take more than one read chunk on the way back.
    std::string bytes(200 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    qnd::ReplaceFileAtomically(PathOf("new.ini"), bytes, kErrorText);

    EXPECT_EQ(qnd::ReadWholeFile(PathOf("new.ini")), bytes);
    // With a umask of 022, for example, the new file must have mode 0644.
    EXPECT_EQ(ModeOf(PathOf("new.ini")), 0666 & ~CurrentUmask());
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.ini"});
}

TEST_F(FileIoTest, ReplaceKeepsOldPermissionBits)
{
    // None of these is the 0644 a new file gets under a umask of 022, so there the old bits must
    // have been carried over. All let the owner write, which the next round's WriteRaw needs.
    for (mode_t mode : {0600, 0640, 0604, 0755}) {
        WriteRaw("old.ini", "old content, longer than the new");
        ASSERT_EQ(::chmod(PathOf("old.ini").c_str(), mode), 0);

        qnd::ReplaceFileAtomically(PathOf("old.ini"), "new", kErrorText);

        EXPECT_EQ(qnd::ReadWholeFile(PathOf("old.ini")), "new");
        EXPECT_EQ(ModeOf(PathOf("old.ini")), mode) << std::oct << mode;
        EXPECT_EQ(Entries(), std::vector<std::string>{"old.ini"});
    }
}

TEST_F(FileIoTest, FailedWriteLeavesOldFileAndNoTempFile)
{
    WriteRaw("old.ini", "old");
    {
        // The 100 bytes can't fit under a limit of 16, so the write fails partway. The block ends
        // the limit's life before the checks.
        FileSizeLimit limit(16);
        ExpectReplaceFails(PathOf("old.ini"), std::string(100, 'x'));
    }
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("old.ini")), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.ini"});
}

TEST_F(FileIoTest, FailedRenameLeavesTargetAndNoTempFile)
{
    // A non-empty folder where the file should go: the temporary file is
    // written, the rename over the folder fails.
    fs::create_directory(dir_.Path() / "target");
    WriteRaw("target/inside", "kept");

    ExpectReplaceFails(PathOf("target"), "new");

    EXPECT_EQ(qnd::ReadWholeFile(PathOf("target/inside")), "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"target"});
}

TEST_F(FileIoTest, MissingFolderFails)
{
    ExpectReplaceFails(PathOf("no/such/folder/file.ini"), "new");
    // The missing folders must not be created on the way to the failure.
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileIoTest, ReadOnlyFolderFailsForOrdinaryUser)
{
    // Permission bits don't stop root, so the refusal can only be seen as an ordinary user. A true
    // result ends the test here.
    if (qnd::test::RanAsOrdinaryUser())
        return;
    WriteRaw("old.ini", "old");
    // Without write permission no temporary file can be created in the folder, though the old file
    // itself could still be opened.
    fs::permissions(dir_.Path(), fs::perms::owner_read | fs::perms::owner_exec);

    ExpectReplaceFails(PathOf("old.ini"), "new");

    // Write permission comes back so that the folder's contents can be removed again.
    fs::permissions(dir_.Path(), fs::perms::owner_all);
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("old.ini")), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.ini"});
}

// The folder would allow the rename; the file itself says no.
TEST_F(FileIoTest, ReadOnlyFileIsNotReplaced)
{
    if (qnd::test::RanAsOrdinaryUser())
        return;
    for (mode_t mode : {0444, 0400, 0555}) {
        WriteRaw("frozen.ini", "frozen");
        ASSERT_EQ(::chmod(PathOf("frozen.ini").c_str(), mode), 0);

        ExpectReplaceFails(PathOf("frozen.ini"), "new");

        EXPECT_EQ(qnd::ReadWholeFile(PathOf("frozen.ini")), "frozen") << std::oct << mode;
        EXPECT_EQ(ModeOf(PathOf("frozen.ini")), mode) << std::oct << mode;
        EXPECT_EQ(Entries(), std::vector<std::string>{"frozen.ini"});
        // Makes the file writable again, or the next round's WriteRaw could not open it.
        ASSERT_EQ(::chmod(PathOf("frozen.ini").c_str(), 0600), 0);
    }
    // A link to a read-only file is refused as the file is.
    ASSERT_EQ(::chmod(PathOf("frozen.ini").c_str(), 0444), 0);
    fs::create_symlink("frozen.ini", dir_.Path() / "link.ini");
    ExpectReplaceFails(PathOf("link.ini"), "new");
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("frozen.ini")), "frozen");
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / "link.ini"));
}

// One chain of links. The replacement is given the first link, so the order matters; the last one
// leads to the target.
struct LinkCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links; // link name, what it points at
    std::string target; // the file the link leads to, under the test folder
    // When false, the replacement must create the target, and no old mode is there to compare.
    bool targetExists;
};

// A linked file stays linked and gets the new bytes; the temporary file was
// made beside the target (or the rename would have crossed folders) and is
// gone.
TEST_F(FileIoTest, SymbolicLinksAreWrittenThrough)
{
    const std::string absolute = PathOf("real/abs.ini");
    const LinkCase cases[] = {
        {"relative link into a subfolder", {{"rel.ini", "real/rel.ini"}}, "real/rel.ini", true},
        {"absolute link", {{"abs.ini", absolute}}, "real/abs.ini", true},
        {"link to a link",
         {{"first.ini", "second.ini"}, {"second.ini", "real/chain.ini"}},
         "real/chain.ini",
         true},
        {"link relative to its own folder",
         {{"real/up.ini", "../real/other/up.ini"}},
         "real/other/up.ini",
         true},
        {"link to a file not there yet", {{"dangling.ini", "real/new.ini"}}, "real/new.ini", false},
    };
    fs::create_directories(dir_.Path() / "real/other");
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir_.Path() / c.target;
        if (c.targetExists) {
            WriteRaw(c.target, "old target content");
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        }
        // A link may be made before its target exists, which the chain and the dangling case rely
        // on.
        for (const auto& [link, pointsAt] : c.links)
            fs::create_symlink(pointsAt, dir_.Path() / link);
        const fs::path first = dir_.Path() / c.links.front().first;

        qnd::ReplaceFileAtomically(first.string(), "new", kErrorText);

        for (const auto& [link, pointsAt] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir_.Path() / link)) << link;
            // Reads the link's own stored text without following it, so a link rewritten to
            // another path would show even if it led to the same file.
            EXPECT_EQ(fs::read_symlink(dir_.Path() / link).string(), pointsAt);
        }
        EXPECT_EQ(qnd::ReadWholeFile(target.string()), "new");
        EXPECT_EQ(qnd::ReadWholeFile(first.string()), "new");
        if (c.targetExists) {
            EXPECT_EQ(ModeOf(target.string()), 0640u);
        }
    }
    // The cases share one folder, so a single walk at the end covers them all, subfolders
    // included. It looks for names that begin with a dot.
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.Path())) {
        if (entry.path().filename().string().starts_with("."))
            leftovers.push_back(entry.path().string());
    }
    EXPECT_EQ(leftovers, std::vector<std::string>{});
}

TEST_F(FileIoTest, LinkLoopFailsAndChangesNothing)
{
    fs::create_symlink("b.ini", dir_.Path() / "a.ini");
    fs::create_symlink("a.ini", dir_.Path() / "b.ini");
    ExpectReplaceFails(PathOf("a.ini"), "new");
    // is_symlink looks at the link itself, so it works although following the loop would fail.
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / "a.ini"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.ini", "b.ini"}));
}
