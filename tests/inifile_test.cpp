/*
 * Checks the reading and writing of INI values through `qnd::IniFile`, using real files in a
 * temporary folder. The tests put raw bytes on disk, run an operation through an `IniFile` and
 * compare the value read, the file's exact bytes or the error text. Most rules are rows of tables,
 * so a new rule is usually one more row. The last test holds a batch update against the same
 * updates made one at a time.
 */
#include <fileio/file_error.h>
#include <fileio/whole_file.h>
#include <settings/inifile.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// GoogleTest builds a new fixture for each test, so tests share no files; the rows of one table do
// share `t.ini`.
class IniFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return dir_.File(name); }

    void WriteRaw(const std::string& name, const std::string& bytes) const
    {
        qnd::test::WriteFileBytes(PathOf(name), bytes);
    }

    const qnd::test::TempDir dir_{"qnd_ini_"};
};

// An `expected` of nullopt means the key was not found; an empty string means it was found with an
// empty value.
struct ReadCase {
    std::string content;
    std::string section;
    std::string key;
    std::optional<std::string> expected;
};

// `expected` is the whole file after the write, so a changed byte outside the written line fails
// the row as well.
struct WriteCase {
    std::optional<std::string> content; // nothing: no file yet
    std::string section;
    std::string key;
    std::string value;
    std::string expected;
};

// Makes line ends visible in failure messages, where rows often differ only in CR and LF. Other
// bytes, NUL and Shift-JIS included, pass through unchanged.
std::string Describe(const std::string& bytes)
{
    std::string text;
    for (char c : bytes) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

} // namespace

TEST_F(IniFileTest, ReadFollowsTheProfileRules)
{
    // Rows with a NUL need the `s` suffix: a plain literal would convert to a string ending at
    // `k=a`, and the row would no longer test NUL. In the Shift-JIS rows the trail byte 0x5d
    // equals ']', and 0x41 and 0x61 equal 'A' and 'a', so byte-wise parsing or case folding would
    // fail them.
    const ReadCase cases[] = {
        {"[qnd]\r\nOnline=1\r\n", "qnd", "Online", "1"},
        {"[QND]\r\nONLINE=1\r\n", "qnd", "online", "1"},
        {" \t[ qnd ] trailing text\r\n \tkey \t= \t two  words \t\r\n", "qnd", "key", "two  words"},
        {"[s]\nk=\"  inner blanks \"\n", "s", "k", "  inner blanks "},
        {"[s]\nk = ' single' \n", "s", "k", " single"},
        {"[s]\nk=\"mixed'\n", "s", "k", "\"mixed'"},
        {"[s]\nk=\"\n", "s", "k", "\""},
        {"[s]\nk=\"\"\n", "s", "k", ""},
        {"[s]\nk=\n", "s", "k", ""},
        {"[s]\nk=a=b\n", "s", "k", "a=b"},
        {"[s]\nk=a\0b\n"s, "s", "k", "a\0b"s},
        {"[s]\nk=no line end", "s", "k", "no line end"},
        {"[s]\rk=lone CR\r\r\nx=1", "s", "k", "lone CR"},
        // Comments, keys outside the section and lines without '='.
        {"[s]\n;k=comment\n", "s", "k", std::nullopt},
        {"[s]\n  ; k=comment\nk=real\n", "s", "k", "real"},
        {"k=before any section\n[s]\n", "s", "k", std::nullopt},
        {"[other]\nk=1\n[s]\nx=2\n", "s", "k", std::nullopt},
        {"[s]\nk\nk=2\n", "s", "k", "2"},
        {"[s]\nx=1\n", "t", "x", std::nullopt},
        // The first of duplicates is the one read.
        {"[s]\nk=first\nK=second\n", "s", "k", "first"},
        {"[s]\nx=1\n[S]\nk=in the second section\n", "s", "k", std::nullopt},
        // Shift-JIS names: a trail byte is neither ']' nor a letter.
        {"[\x83\x5d]\nk=v\n", "\x83\x5d", "k", "v"},          // ゾ
        {"[s]\n\x83\x41=v\n", "s", "\x83\x41", "v"},          // ア
        {"[s]\n\x83\x41=v\n", "s", "\x83\x61", std::nullopt}, // ア is not ヂ
    };
    for (const ReadCase& c : cases) {
        WriteRaw("t.ini", c.content);
        qnd::IniFile ini(PathOf("t.ini"));
        EXPECT_EQ(ini.Read(c.section, c.key), c.expected)
            << Describe(c.content) << " [" << c.section << "] " << c.key;
    }
}

TEST_F(IniFileTest, ReadCutsLongValues)
{
    // Has to stay longer than `kMaxIniValueBytes`, or there is nothing to cut.
    const std::string longValue(3000, 'x');
    const std::string cut(qnd::kMaxIniValueBytes, 'x');
    // The quoted form must give the same result: the quotes come off before the cut, else the
    // opening quote would remain and take up one byte.
    for (const std::string& stored : {longValue, "\"" + longValue + "\""}) {
        WriteRaw("t.ini", "[s]\r\nk=" + stored + "\r\n");
        EXPECT_EQ(qnd::IniFile(PathOf("t.ini")).Read("s", "k"), cut);
    }
    // A value of exactly the limit comes back whole.
    WriteRaw("t.ini", "[s]\r\nk=" + cut + "\r\n");
    EXPECT_EQ(qnd::IniFile(PathOf("t.ini")).Read("s", "k"), cut);
}

TEST_F(IniFileTest, MissingFileReadsNothing)
{
    qnd::IniFile ini(PathOf("missing.ini"));
    EXPECT_EQ(ini.Read("s", "k"), std::nullopt);
    EXPECT_EQ(ini.ReadString("s", "k", "fallback"), "fallback");
    // A key that is present but empty counts as found, so the fallback is not used.
    WriteRaw("t.ini", "[s]\nk=\n");
    EXPECT_EQ(qnd::IniFile(PathOf("t.ini")).ReadString("s", "k", "fallback"), "");
}

TEST_F(IniFileTest, WriteChangesOnlyItsLine)
{
    // A replaced line loses its indentation and the blanks around '=', but keeps its own line end
    // even in a mixed file. A last line without an end is given one before anything is added. As
    // in reading, only the first of two same-named sections counts: `k=2` goes under `[s]`
    // although `[S]` already has a `k`.
    const WriteCase cases[] = {
        {std::nullopt, "qnd", "ver", "1.0.0.4", "[qnd]\r\nver=1.0.0.4\r\n"},
        {"", "s", "k", "v", "[s]\r\nk=v\r\n"},
        // In place, keeping the file's key spelling and line ends.
        {"[S]\n  KEY = old value \nother=1\n", "s", "key", "new", "[S]\nKEY=new\nother=1\n"},
        {"[s]\r\nk=1\nother=2\r\n", "s", "k", "9", "[s]\r\nk=9\nother=2\r\n"},
        {"[s]\r\nk=1\r\nk=2\r\n", "s", "K", "3", "[s]\r\nk=3\r\nk=2\r\n"},
        {"[s]\nx=1\n[S]\nk=1\n", "s", "k", "2", "[s]\nx=1\nk=2\n[S]\nk=1\n"},
        // A new key goes after the last line of its section that is not
        // blank: comment lines are lines of the section too.
        {"[s]\r\na=1\r\n;c\r\n", "s", "b", "2", "[s]\r\na=1\r\n;c\r\nb=2\r\n"},
        {"[a]\r\nx=1\r\n\r\n;c\r\n[b]\r\ny=2\r\n", "a", "z", "3",
         "[a]\r\nx=1\r\n\r\n;c\r\nz=3\r\n[b]\r\ny=2\r\n"},
        {"[a]\n;only a comment\n[b]\n", "a", "k", "v", "[a]\n;only a comment\nk=v\n[b]\n"},
        {"[a]\nx=1\n  ; indented note\nno equals sign\n \t\n\n[b]\n", "a", "k", "v",
         "[a]\nx=1\n  ; indented note\nno equals sign\nk=v\n \t\n\n[b]\n"},
        {"[a]\r\nx=1", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
        {"[a]\nx=1\n[b]", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
        // A missing section goes at the end.
        {"[a]\nx=1", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
        {"; comment only\n", "s", "k", "v", "; comment only\n[s]\nk=v\n"},
        // A lone CR ends a line too, and is never joined to a new LF.
        {"[a]\nx=1\r", "b", "k", "v", "[a]\nx=1\r[b]\nk=v\n"},
        {"[a]\rx=1\r\n", "a", "y", "2", "[a]\rx=1\r\ny=2\r\n"},
        {"[s]\r\nk=old\r\n", "s", "k", "\x83\x5d\x83\x41", // ゾア
         "[s]\r\nk=\x83\x5d\x83\x41\r\n"},
    };
    for (const WriteCase& c : cases) {
        // Clears the previous row's file, so that a row without content really starts with none.
        // Removing a file that doesn't exist is no error.
        fs::remove(PathOf("t.ini"));
        if (c.content)
            WriteRaw("t.ini", *c.content);
        qnd::IniFile ini(PathOf("t.ini"));
        ini.WriteString(c.section, c.key, c.value);
        std::string context = Describe(c.content.value_or("(no file)"));
        EXPECT_EQ(qnd::ReadWholeFile(PathOf("t.ini")), c.expected) << context;
        // Read through the object that wrote, which must therefore see its own change.
        EXPECT_EQ(ini.Read(c.section, c.key), c.value) << context;
    }
}

TEST_F(IniFileTest, WriteErrorNamesTheFile)
{
    // A folder where the file should be cannot be read, so it must not be
    // replaced; a missing folder cannot hold the file. Both fail as root too.
    fs::create_directory(dir_.Path() / "folder.ini");
    // A file inside the folder shows afterwards that the failed write left the folder in place.
    WriteRaw("folder.ini/inside", "kept");
    for (const std::string& path : {PathOf("folder.ini"), PathOf("missing/t.ini")}) {
        qnd::IniFile ini(path);
        try {
            ini.WriteString("s", "k", "v");
            // Reached only if nothing was thrown. It doesn't end the test, so the second path is
            // still tried.
            ADD_FAILURE() << "no FileError for " << path;
        } catch (const qnd::FileError& error) {
            EXPECT_EQ(error.what(), path + " に書き込めません");
        }
    }
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("folder.ini/inside")), "kept");
}

// Several keys in one update: each as its own WriteString would place it.
TEST_F(IniFileTest, WriteStringsPlacesEachKeyAsWriteStringWould)
{
    const std::string start = "[s]\r\nb=old\r\n;note\r\n\r\n[t]\r\nx=1\r\n";
    // The middle entry matches the existing `b` in another case, between two new keys. So `b=old`
    // becomes `b=2` in place, `a` goes after `;note`, and `c` after `a`, ahead of the blank line.
    const qnd::IniEntry entries[] = {{"a", "1"}, {"B", "2"}, {"c", "3"}};
    WriteRaw("one.ini", start);
    WriteRaw("many.ini", start);
    qnd::IniFile one(PathOf("one.ini"));
    for (const qnd::IniEntry& entry : entries)
        one.WriteString("s", entry.key, entry.value);
    qnd::IniFile(PathOf("many.ini")).WriteStrings("s", entries);

    // The literal bytes are checked as well as the equality below, which alone would pass if both
    // ways were wrong alike.
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("many.ini")),
              "[s]\r\nb=2\r\n;note\r\na=1\r\nc=3\r\n\r\n[t]\r\nx=1\r\n");
    EXPECT_EQ(qnd::ReadWholeFile(PathOf("many.ini")), qnd::ReadWholeFile(PathOf("one.ini")));
}
