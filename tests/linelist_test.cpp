/*
 * Checks how a LineList is filled from bytes or a file, edited, shared, copied and written back. A
 * table of byte strings runs through one parameterised test for the splitting rule, and further
 * tests cover filtering, index limits and how long lines stay valid. The file tests go through a
 * temporary folder and compare exact bytes. Lists are often given a stale line first, so that a
 * load which appended instead of replacing would show.
 */
#include <text/linelist.h>

#include <fileio/file_error.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qnd {
namespace {

using Lines = std::vector<std::string>;

struct LineCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

const std::vector<LineCase>& LineCases()
{
    using namespace std::string_literals;
    // The two texts with a NUL need the s suffix: built from a plain literal, the string would
    // stop at the NUL and the case would test nothing after it. In cr_cr_lf the first CR ends "a"
    // alone and the CR LF after it ends an empty line, giving "a", "", "b".
    static const std::vector<LineCase> cases = {
        {"empty", "", {}},
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lone_cr", "a\rb\r", {"a", "b"}},
        {"lone_lf", "a\nb\n", {"a", "b"}},
        {"no_final_line_end", "a\r\nb", {"a", "b"}},
        {"lf_cr_is_two_line_ends", "a\n\rb", {"a", "", "b"}},
        {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"only_line_end", "\r\n", {""}},
        {"empty_lines_kept", "\n\n", {"", ""}},
        {"cr_cr_lf", "a\r\r\nb", {"a", "", "b"}},
        {"nul_ends_text", "a\r\nb\0c\r\nd"s, {"a", "b"}},
        {"nul_first", "\0a\r\n"s, {}},
        {"shift_jis_kept",
         "\x83\x5C\x83\x74\x83\x67\r\n\x81\x40#\n", // ソフト / "　#"
         {"\x83\x5C\x83\x74\x83\x67", "\x81\x40#"}},
    };
    return cases;
}

// A failing case is named with its bytes, not dumped as a raw object.
void PrintTo(const LineCase& testCase, std::ostream* out)
{
    *out << testCase.name << ' ' << ::testing::PrintToString(testCase.bytes);
}

class LineRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRule, SplitsBytesIntoLines)
{
    LineList list;
    list.Add("stale");
    list.LoadFromBytes(GetParam().bytes);
    EXPECT_EQ(list.Lines(), GetParam().lines);
}

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
// which binds the name field of every new case.
std::string CaseName(const ::testing::TestParamInfo<LineCase>& testCase)
{
    return testCase.param.name;
}

INSTANTIATE_TEST_SUITE_P(LineList, LineRule, ::testing::ValuesIn(LineCases()), CaseName);

TEST(LineList, RemovesEmptyAndHashLinesOnly)
{
    LineList list;
    // Seven lines go in and four stay: a line of spaces is not empty, and a # after a space does
    // not start a comment.
    list.LoadFromBytes("# header\n1,a\n\n   \n #not a comment\n#\n2,b\n");
    list.RemoveCommentAndBlankLines();
    EXPECT_EQ(list.Lines(), (Lines{"1,a", "   ", " #not a comment", "2,b"}));
}

TEST(LineList, IndexedAccessPastTheEndThrows)
{
    LineList list;
    list.Add("a");
    list.Add("b");
    list.Add("c");
    // Moves "c" down to index 1, so 2 becomes the first index past the end.
    list.Delete(1);
    EXPECT_EQ(list.Lines(), (Lines{"a", "c"}));
    EXPECT_THROW(list.Delete(2), std::out_of_range);
    EXPECT_THROW(list.Get(2), std::out_of_range);
    EXPECT_THROW(list.Put(2, "x"), std::out_of_range);
    EXPECT_EQ(list.Lines(), (Lines{"a", "c"}));
}

// Lines are views into shared bytes: a list that shares or copies lines must
// keep them valid whatever happens to the list they came from.
TEST(LineList, SharedAndCopiedLinesOutliveChangesToTheirSource)
{
    // Both lists are declared outside the block so that they outlive source, which is destroyed at
    // its end.
    LineList results;
    LineList copy;
    {
        LineList source;
        source.LoadFromBytes("one\ntwo\nthree\n");
        source.Put(1, "TWO");
        results.Add("stale");
        results.StartSharing(source);
        // Lines are taken by index in the order asked, 2 before 1, so the result is "three", "TWO"
        // and not the order of the source.
        results.AddLineOf(source, 2);
        results.AddLineOf(source, 1);
        source.Put(1, "again");
        source.LoadFromBytes("other\n");
        EXPECT_EQ(results.Lines(), (Lines{"three", "TWO"}));

        copy = source;
        source.Put(0, "changed");
    }
    EXPECT_EQ(results.Lines(), (Lines{"three", "TWO"}));
    EXPECT_EQ(copy.Lines(), (Lines{"other"}));
}

using test::ReadFileBytes;
using test::WriteFileBytes;

class LineListFile : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return dir_.File(name); }

    const test::TempDir dir_{"qnd_linelist_"};
};

TEST_F(LineListFile, MissingFileLeavesContentUnchanged)
{
    LineList list;
    list.Add("kept");
    EXPECT_FALSE(list.LoadFromFile(PathOf("missing.csv")));
    EXPECT_EQ(list.Lines(), (Lines{"kept"}));
}

TEST_F(LineListFile, LoadReplacesContent)
{
    const std::string path = PathOf("cards.csv");
    WriteFileBytes(path, "x\ry");
    LineList list;
    list.Add("old");
    ASSERT_TRUE(list.LoadFromFile(path));
    EXPECT_EQ(list.Lines(), (Lines{"x", "y"}));
    // An empty file is read, and holds no line.
    WriteFileBytes(path, "");
    // True here, unlike for a missing file, and the earlier "x" and "y" are gone.
    ASSERT_TRUE(list.LoadFromFile(path));
    EXPECT_TRUE(list.Empty());
}

TEST_F(LineListFile, SaveWritesCrLfAfterEveryLine)
{
    const std::string path = PathOf("out.txt");
    // The new content is only 9 bytes, so a save that did not cut the file short would leave a
    // tail of this text.
    WriteFileBytes(path, "previous content that is longer than the new one");
    LineList list;
    list.Add("a");
    list.Add("");
    list.Add("\x83\x5C"); // ソ
    list.SaveToFile(path);
    EXPECT_EQ(ReadFileBytes(path), "a\r\n\r\n\x83\x5C\r\n");

    // The CR LF after the last line must not come back as an extra empty line.
    LineList reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(path));
    EXPECT_EQ(reloaded.Lines(), list.Lines());
}

TEST_F(LineListFile, SaveOfEmptyListWritesEmptyFile)
{
    const std::string path = PathOf("empty.txt");
    LineList().SaveToFile(path);
    // Asserted first, so that the empty read below can only mean an empty file.
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST_F(LineListFile, SaveIntoMissingFolderThrowsCannotCreate)
{
    const std::string path = PathOf("no_such_folder/out.txt");
    LineList list;
    list.Add("a");
    try {
        list.SaveToFile(path);
        FAIL() << "SaveToFile did not throw";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "ファイル " + path + " を作成できません");
    }
}

// A data file the user made read-only fails as one that cannot be created,
// and keeps its lines.
TEST_F(LineListFile, ReadOnlyFileIsNotReplaced)
{
    if (test::RanAsOrdinaryUser())
        return;
    const std::string path = PathOf("cardlist_off.csv");
    WriteFileBytes(path, "kept\r\n");
    // Replaces the whole permission set, so the owner's write bit goes too.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    LineList list;
    list.Add("new");
    try {
        list.SaveToFile(path);
        FAIL() << "SaveToFile did not throw";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "ファイル " + path + " を作成できません");
    }
    // The failure must come before the file is emptied, or the old line would be lost.
    EXPECT_EQ(ReadFileBytes(path), "kept\r\n");
}

} // namespace
} // namespace qnd
