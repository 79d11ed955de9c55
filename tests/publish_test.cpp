// qnd_publish, run as the data maintainer runs it, and the sample update
// folder the build lays out with it.

#include <carddata/carddata.h>
#include <fileio/data_files.h>
#include <settings/settings.h>
#include <text/commatext.h>
#include <text/linelist.h>
#include <update/online_update.h>
#include <update/update_key.h>
#include <update/update_manifest.h>
#include <update/update_signature.h>
#include <update/update_signing.h>
#include <update/version_file.h>

#include <gtest/gtest.h>
#include <support/signing_keys.h>
#include <support/test_support.h>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Starts the publishing tool as a child process, catches its exit code and both output streams,
// and checks the bytes it leaves on disk. PublishFixture owns a scratch folder and builds the
// argument list, RunPublish does the launch, and Published and Snapshot read the results back.
// PublishRejection first publishes a good version, then checks that each refused run leaves that
// folder byte for byte the same. The exit codes expected are 0 for success, 1 for a write that
// fails midway and 2 for refused arguments or input. The last test starts no process and reads a
// folder laid out beforehand.
extern char** environ;

namespace qnd {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::Sjis;
using test::TempDir;
using test::WriteFileBytes;

const std::string kPublishExe = QUENDLE_PUBLISH_EXE;
// File names are appended to this folder and to kSampleDir without a separator, so both values
// have to end in one.
const std::string kUpdateSiteDir = QUENDLE_UPDATE_SITE_DIR;
const std::string kSampleDir = QUENDLE_SAMPLE_DIR;

struct RunResult {
    // Stays -1 when the tool cannot be started, and is -1 again when a signal ends it, so neither
    // case can pass for one of the exit codes the tests expect.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs qnd_publish with these arguments, its output caught in files of scratch.
RunResult RunPublish(const std::vector<std::string>& args, const TempDir& scratch)
{
    // The names are fixed, so a second run in the same scratch folder replaces the output of the
    // first; RunResult holds copies and is not affected. Files also spare the test from draining
    // two pipes while the child runs.
    const std::string outFile = scratch.File("stdout");
    const std::string errFile = scratch.File("stderr");
    posix_spawn_file_actions_t actions;
    // The actions take effect in the child before the tool starts: descriptors 1 and 2 are opened
    // on the two files, while the test's own output stays where it was.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // posix_spawn takes pointers to non-const char but does not change the strings, which makes
    // the casts acceptable. The pointers borrow from kPublishExe and args, and both outlive the
    // call.
    std::vector<char*> argv{const_cast<char*>(kPublishExe.c_str())};
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The argument array has to end in a null pointer, as no count is passed.
    argv.push_back(nullptr);

    RunResult result;
    pid_t pid = 0;
    // No shell is involved, so an empty argument, blanks or a line break reach the tool exactly as
    // given, which the version cases need. The result is an error number, with 0 for success.
    const int spawned =
        posix_spawn(&pid, kPublishExe.c_str(), &actions, nullptr, argv.data(), environ);
    // Done before the result is looked at, so the early return releases the actions too.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // A fatal assertion cannot be used in a function that returns a value, so this records the
        // failure and the caller gets the -1 result.
        ADD_FAILURE() << "cannot start " << kPublishExe;
        return result;
    }
    int status = 0;
    // The output files are read only after the child has ended, when everything it wrote is in
    // them.
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only for a normal exit, so that is asked first.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFileBytes(outFile);
    result.err = ReadFileBytes(errFile);
    return result;
}

// Every file under folder with its bytes, by path relative to folder.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // Comparing two of these maps shows any file added, removed or changed, but not an empty
    // folder or a new timestamp. A folder that does not exist gives an empty map, where the
    // iterator would throw.
    std::map<std::string, std::string> files;
    if (!fs::is_directory(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] =
                ReadFileBytes(entry.path().string());
    }
    return files;
}

std::string CrLfLines(const std::vector<std::string>& lines)
{
    // The last line gets its line end too, and an empty string becomes a bare CR LF: {"a", ""}
    // gives "a\r\n\r\n".
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The server paths, in the order qnd_publish takes its four files.
std::array<std::string, 4> ServerPaths()
{
    // Tests index this array and the inputs with the same number, so input 2 is expected at
    // paths[2].
    std::array<std::string, 4> paths;
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = kUpdateDataFiles[i].serverPath;
    return paths;
}

// The version file qnd_publish writes for the files now in out: the version
// line, then path, size and SHA-256 of each data file as it is served.
std::string ExpectedVersionFile(const std::string& versionLine, const std::string& out)
{
    // Sizes and hashes come from what was served, so a match proves only that the version file
    // agrees with its neighbours; the content of the data files needs its own check. versionLine
    // must already be in Shift-JIS.
    std::string bytes = versionLine + "\r\n";
    for (const std::string& path : ServerPaths()) {
        const std::string served = ReadFileBytes(out + "/" + path);
        bytes += path + " " + std::to_string(served.size()) + " " + Sha256Hex(served) + "\r\n";
    }
    return bytes;
}

// A scratch folder holding the four input files and an output folder path.
class PublishFixture {
public:
    PublishFixture() : dir_("publish_test") {}

    std::string Input(std::size_t index) const { return dir_.File("in" + std::to_string(index)); }
    void WriteInput(std::size_t index, std::string_view bytes) const
    {
        WriteFileBytes(Input(index), bytes);
    }
    // Only a path: nothing here creates the folder, so a first run starts without one. The
    // captured stdout and stderr lie beside it, not in it, and stay out of its snapshots.
    std::string Out() const { return dir_.File("site"); }
    std::string Published(const std::string& serverPath) const
    {
        return ReadFileBytes(Out() + "/" + serverPath);
    }

    std::vector<std::string> Args(const std::string& version, bool fromUtf8 = false) const
    {
        // Without --from-utf8 the positions are 0 --version, 1 its value, 2 --out, 3 its value, 4
        // to 7 the inputs. Several tests edit the list by these positions, so a change of order
        // here has to be carried over to them.
        std::vector<std::string> args;
        if (fromUtf8)
            args.emplace_back("--from-utf8");
        for (const std::string& arg :
             {std::string("--version"), version, std::string("--out"), Out()})
            args.push_back(arg);
        for (std::size_t i = 0; i < 4; ++i)
            args.push_back(Input(i));
        return args;
    }
    RunResult Run(const std::vector<std::string>& args) const { return RunPublish(args, dir_); }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
};

TEST(Publish, LaysOutTheFilesInShiftJisWithCrLfAfterEveryLine)
{
    struct Input {
        std::string bytes;
        // The lines expected after splitting. CR LF counts as one end, but LF CR as two:
        // "v2\r\n\n" gives "v2" and an empty line, and "LF then CR\n\r" gives its text and an
        // empty line. A last line without an end, such as "2,x,4,y", still counts.
        std::vector<std::string> lines;
    };
    const std::string lantern = Sjis("灯守ミナセ");
    const std::string fog = Sjis("霧鯨");
    // One kind of line end per file; comment and blank lines are data here
    // and stay as they are.
    const std::array<Input, 4> inputs{{
        {"# header\n1," + lantern + ",x\n\n2," + fog + "\n",
         {"# header", "1," + lantern + ",x", "", "2," + fog}},
        {"1,+a\r2,+b," + fog + "\r", {"1,+a", "2,+b," + fog}},
        {"1," + fog + ",12,7\r\n2,x,4,y", {"1," + fog + ",12,7", "2,x,4,y"}},
        {"v2\r\n\n" + lantern + "\rLF then CR\n\r", {"v2", "", lantern, "LF then CR", ""}},
    }};
    PublishFixture fx;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        fx.WriteInput(i, inputs[i].bytes);

    const RunResult run = fx.Run(fx.Args(" 2024 b "));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // Blanks are part of the version line, as the program reads it.
    EXPECT_EQ(fx.Published(kVersionFilePath), ExpectedVersionFile(" 2024 b ", fx.Out()));
    const auto paths = ServerPaths();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(fx.Published(paths[i]), CrLfLines(inputs[i].lines));
    }
    // Nothing else, no temporary file left behind.
    std::set<std::string> expected{fs::path(kVersionFilePath).string()};
    // Sets make the comparison independent of the order in which the folder is walked.
    expected.insert(paths.begin(), paths.end());
    std::set<std::string> found;
    for (const auto& [name, bytes] : Snapshot(fx.Out()))
        found.insert(name);
    EXPECT_EQ(found, expected);
}

TEST(Publish, FromUtf8ConvertsTheFilesAndTheVersion)
{
    // The inputs end their lines with LF, with CR LF, or not at all on the last line, so the
    // conversion of text and of line ends is checked in one run.
    const std::array<std::string, 4> utf8{
        "1,5,,ともりみなせ,灯守ミナセ\n",
        "1,＋灯火,ターン開始時に回復する。\r\n",
        "# 訂正\n1,霧鯨,12,7\n",
        "第2版\n・追加",
    };
    PublishFixture fx;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        fx.WriteInput(i, utf8[i]);

    // The version goes in as UTF-8 on the command line and is expected in Shift-JIS in the version
    // file.
    const RunResult run = fx.Run(fx.Args("第2版", true));
    ASSERT_EQ(run.exitCode, 0) << run.err;

    EXPECT_EQ(fx.Published(kVersionFilePath), ExpectedVersionFile(Sjis("第2版"), fx.Out()));
    const std::array<std::string, 4> expected{
        Sjis("1,5,,ともりみなせ,灯守ミナセ\r\n"),
        Sjis("1,＋灯火,ターン開始時に回復する。\r\n"),
        Sjis("# 訂正\r\n1,霧鯨,12,7\r\n"),
        Sjis("第2版\r\n・追加\r\n"),
    };
    const auto paths = ServerPaths();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(fx.Published(paths[i]), expected[i]) << paths[i];
}

// Valid Shift-JIS inputs and a folder already serving version 1.
class PublishRejection : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < 4; ++i)
            fx_.WriteInput(i, "line " + std::to_string(i) + "\r\n");
        // A fatal failure here keeps the test body from running, so no rejection is judged against
        // a folder that was never published.
        ASSERT_EQ(fx_.Run(fx_.Args("1")).exitCode, 0);
        served_ = Snapshot(fx_.Out());
        // Four data files and the version file. Without this check an empty snapshot could compare
        // equal to another empty one and prove nothing.
        ASSERT_EQ(served_.size(), 5u);
    }

    // Exit code 2, a message with fragment on stderr, the served folder as
    // it was, and a fresh output folder not even created.
    void ExpectRejected(std::vector<std::string> args, const std::string& fragment)
    {
        // The first run aims at the folder already serving version 1, the second at one that does
        // not exist. args is taken by value because it is edited in between.
        const RunResult run = fx_.Run(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(fragment), std::string::npos) << run.err;
        EXPECT_EQ(Snapshot(fx_.Out()), served_);

        const std::string fresh = fx_.Dir().File("fresh");
        for (auto& arg : args) {
            // The output path is found by its text, not its position, so this works for argument
            // lists with parts cut out. A list without --out has nothing to replace and simply
            // runs again.
            if (arg == fx_.Out())
                arg = fresh;
        }
        EXPECT_EQ(fx_.Run(args).exitCode, 2);
        // Shows that the checks come before any folder is made. The cases of a test share this
        // path, so one that did create it would make the later ones fail as well.
        EXPECT_FALSE(fs::exists(fresh));
    }

    PublishFixture fx_;
    std::map<std::string, std::string> served_;
};

TEST_F(PublishRejection, BadVersionOrInputFile)
{
    // Each case names only what differs from a good run. The designated initializers have to
    // follow the order of these members, and a case that is about the version still sets badBytes
    // to good text, since leaving it out means a missing file.
    struct Case {
        const char* what;
        std::string version = "2";
        std::size_t badInput = 0;
        std::optional<std::string> badBytes; // nothing: the file is missing
        bool fromUtf8 = false;
        std::string stderrHas;
    };
    // In Shift-JIS 0x81 opens a two-byte character and 0x20 cannot close it. The UTF-8 bytes E3 81
    // 82 pass as the pair E3 81, then 82 is left with the line feed as its second byte, which is
    // invalid. The NUL case gives its length, 6, because a string built from the bare literal
    // would stop at the NUL.
    const std::vector<Case> cases{
        {.what = "missing input",
         .badInput = 2,
         .badBytes = std::nullopt,
         .stderrHas = "cannot read"},
        {.what = "empty version", .version = "", .badBytes = "ok\n", .stderrHas = "empty"},
        {.what = "LF in version", .version = "2\n3", .badBytes = "ok\n", .stderrHas = "line break"},
        {.what = "CR in version", .version = "2\r", .badBytes = "ok\n", .stderrHas = "line break"},
        {.what = "version not in Shift-JIS",
         .version = "2\xF0\x9F\x98\x80",
         .badBytes = "ok\n",
         .stderrHas = "Shift-JIS cannot hold"},
        {.what = "bad second byte",
         .badInput = 1,
         .badBytes = "ok\r\n\x81\x20x\r\n",
         .stderrHas = "line 2 holds bytes that are not Shift-JIS"},
        {.what = "lead byte cut off at the end",
         .badInput = 3,
         .badBytes = "ok\nab\x81",
         .stderrHas = "line 2 holds bytes that are not Shift-JIS"},
        {.what = "byte 0xFF", .badInput = 0, .badBytes = "\xFF", .stderrHas = "not Shift-JIS"},
        {.what = "UTF-8 read as Shift-JIS",
         .badInput = 0,
         .badBytes = "1,\xE3\x81\x82\n", // あ
         .stderrHas = "not Shift-JIS"},
        {.what = "UTF-8 not in Shift-JIS",
         .badInput = 1,
         .badBytes = "1,\xF0\x9F\x98\x80\n",
         .fromUtf8 = true,
         .stderrHas = "Shift-JIS cannot hold"},
        {.what = "not UTF-8",
         .badInput = 1,
         .badBytes = "1,\xFF\n",
         .fromUtf8 = true,
         .stderrHas = "Shift-JIS cannot hold"},
        {.what = "NUL byte",
         .badInput = 2,
         .badBytes = std::string("a\nb\0c\n", 6),
         .stderrHas = "NUL"},
        {.what = "empty file", .badInput = 3, .badBytes = "", .stderrHas = "no lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = fx_.Args(c.version, c.fromUtf8);
        if (c.badBytes) {
            fx_.WriteInput(c.badInput, *c.badBytes);
        } else {
            // Counted from the end, so a leading --from-utf8 would not shift it: with 8 arguments
            // and badInput 2 this is position 6, the third input.
            args[args.size() - 4 + c.badInput] = fx_.Dir().File("no-such-file");
        }
        ExpectRejected(args, c.stderrHas);
        // Puts a good file back, so the next case has one fault and not two.
        fx_.WriteInput(c.badInput, "line\r\n");
    }
}

TEST_F(PublishRejection, WrongArgumentsShowTheUsage)
{
    const std::vector<std::string> good = fx_.Args("2");
    // Copies the good list and cuts count arguments from position first; without(4, 1) drops the
    // first input and leaves three.
    const auto without = [&](std::size_t first, std::size_t count) {
        auto args = good;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(first),
                   args.begin() + static_cast<std::ptrdiff_t>(first + count));
        return args;
    };
    const auto with = [&](const std::string& extra) {
        auto args = good;
        args.push_back(extra);
        return args;
    };
    const std::vector<std::vector<std::string>> cases{
        without(0, 2),      // no --version
        without(2, 2),      // no --out
        without(4, 1),      // three files
        with(fx_.Input(0)), // five files
        with("--force"),    // an option it does not know
        with("--version"),  // twice, and without its value
        {"--out", fx_.Out(), "--version"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        ExpectRejected(args, "usage: qnd_publish");
    }
}

TEST_F(PublishRejection, OutputThatIsNotAFolder)
{
    // The blocker is tried in two places: as the output folder itself, and as the folder inside it
    // that should hold the version file.
    const std::string serverFolder = fs::path(kVersionFilePath).parent_path().string();
    for (const std::string& blocker : {std::string(), serverFolder}) {
        SCOPED_TRACE("a file at '" + blocker + "'");
        TempDir other("publish_blocked");
        const fs::path site = other.File("site");
        const fs::path file = blocker.empty() ? site : site / blocker;
        // For the empty blocker this is the scratch folder, which exists already; for the other it
        // creates site, so that only the folder below it is blocked.
        fs::create_directories(file.parent_path());
        WriteFileBytes(file.string(), "a file");

        auto args = fx_.Args("2");
        // Position 3 is the value of --out, as this list has no --from-utf8 in front.
        args[3] = site.string();
        const RunResult run = fx_.Run(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("is not a folder"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFileBytes(file.string()), "a file");
    }
}

TEST(Publish, AFailedWriteLeavesTheOldVersionOnOffer)
{
    PublishFixture fx;
    for (std::size_t i = 0; i < 4; ++i)
        fx.WriteInput(i, "old " + std::to_string(i) + "\n");
    ASSERT_EQ(fx.Run(fx.Args("1")).exitCode, 0);
    const std::string versionOne = fx.Published(kVersionFilePath);
    ASSERT_EQ(versionOne, ExpectedVersionFile("1", fx.Out()));

    // A folder where the third data file goes makes its replacement fail.
    const auto paths = ServerPaths();
    const fs::path blocked = fs::path(fx.Out()) / paths[2];
    // The published file has to go first, since a folder cannot be created where a file lies. The
    // entry inside keeps the folder from being removed as an empty one.
    fs::remove(blocked);
    fs::create_directories(blocked / "in-the-way");
    for (std::size_t i = 0; i < 4; ++i)
        fx.WriteInput(i, "new " + std::to_string(i) + "\n");

    const RunResult run = fx.Run(fx.Args("2"));
    // The arguments and inputs are good, so the run gets past the checks that end in 2 and fails
    // while writing.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(paths[2]), std::string::npos) << run.err;
    // Clients still see version 1, so none takes the half-replaced files
    // for version 2.
    EXPECT_EQ(fx.Published(kVersionFilePath), versionOne);
    // The files are replaced in order and the run stops at the first failure: the first is already
    // new, the fourth was never reached.
    EXPECT_EQ(fx.Published(paths[0]), "new 0\r\n");
    EXPECT_EQ(fx.Published(paths[3]), "old 3\r\n");
}

TEST(Publish, HelpPrintsTheUsageAndSucceeds)
{
    TempDir scratch("publish_help");
    const RunResult run = RunPublish({"--help"}, scratch);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("usage: qnd_publish"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
}

// Signed, the version file is the unsigned one and a last line that the
// key's public half verifies; --public-key prints that half for the build.
TEST(Publish, SignsTheVersionFileWithTheGivenKey)
{
    PublishFixture fx;
    for (std::size_t i = 0; i < 4; ++i)
        fx.WriteInput(i, "line " + std::to_string(i) + "\n");
    const std::string keyFile = fx.Dir().File("key.pem");
    WriteFileBytes(keyFile, test::NewEd25519Pem());

    std::vector<std::string> args = fx.Args("3");
    args.insert(args.begin(), {"--sign", keyFile});
    ASSERT_EQ(fx.Run(args).exitCode, 0);
    const RunResult printed = fx.Run({"--public-key", keyFile});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    ASSERT_TRUE(printed.out.ends_with("\n"));
    const auto publicKey = Base64Decode(printed.out.substr(0, printed.out.size() - 1));
    ASSERT_TRUE(publicKey.has_value()) << printed.out;
    EXPECT_EQ(publicKey->size(), kEd25519PublicKeyBytes);

    const std::string versionFile = fx.Published(kVersionFilePath);
    const SignatureSplit split = SplitSignatureLine(versionFile);
    ASSERT_TRUE(split.hasSignatureLine) << versionFile;
    EXPECT_EQ(split.signedPart, ExpectedVersionFile("3", fx.Out()));
    EXPECT_TRUE(versionFile.ends_with("\r\n"));
    const VersionFileReading reading = ReadVersionFile(versionFile, *publicKey);
    EXPECT_EQ(reading.problem, VersionFileProblem::None);
    EXPECT_EQ(reading.version, "3");
    // First-line readers still read the version.
    LineList lines;
    lines.LoadFromBytes(versionFile);
    EXPECT_EQ(lines.Get(0), "3");
}

TEST(Publish, AKeyThatIsNotAnEd25519PrivateKeyWritesNothing)
{
    PublishFixture fx;
    for (std::size_t i = 0; i < 4; ++i)
        fx.WriteInput(i, "line\n");
    const std::string notAKey = fx.Dir().File("not-a-key.pem");
    WriteFileBytes(notAKey, "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    for (const std::string& key : {notAKey, fx.Dir().File("missing.pem")}) {
        SCOPED_TRACE(key);
        std::vector<std::string> args = fx.Args("3");
        args.insert(args.begin(), {"--sign", key});
        const RunResult run = fx.Run(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(key), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(fx.Out()));
        EXPECT_EQ(fx.Run({"--public-key", key}).exitCode, 2);
    }
    // --public-key stands alone.
    std::vector<std::string> args = fx.Args("3");
    args.insert(args.begin(), {"--public-key", notAKey});
    EXPECT_EQ(fx.Run(args).exitCode, 2);
}

// The folder the build lays out from data/update-sample/.
LineList SiteLines(const std::string& serverPath)
{
    LineList lines;
    // Not fatal, as the function returns a value; a file that cannot be loaded is reported with
    // its path and the test goes on.
    EXPECT_TRUE(lines.LoadFromFile(kUpdateSiteDir + serverPath)) << serverPath;
    lines.RemoveCommentAndBlankLines();
    return lines;
}

TEST(UpdateSite, OffersANewerVersionWithMoreCards)
{
    const LineList version = SiteLines(kVersionFilePath);
    ASSERT_FALSE(version.Empty());
    EXPECT_TRUE(IsNewerVersion(version.Get(0), Settings{}.dataVer)) << version.Get(0);
    for (const auto& file : kUpdateDataFiles)
        EXPECT_FALSE(SiteLines(file.serverPath).Empty()) << file.serverPath;

    // It is signed by the key the build holds, when it holds one (make run's
    // throw-away key), and its manifest vouches for every data file as it
    // lies in the folder.
    const std::string_view builtInKey = kUpdateKeyBase64;
    const std::string publicKey =
        builtInKey.empty() ? std::string() : Base64Decode(builtInKey).value_or("?");
    const VersionFileReading reading =
        ReadVersionFile(ReadFileBytes(kUpdateSiteDir + kVersionFilePath), publicKey);
    ASSERT_EQ(reading.problem, VersionFileProblem::None);
    const UpdateManifest& manifest = reading.manifest;
    ASSERT_FALSE(manifest.Empty());
    for (const auto& file : kUpdateDataFiles)
        EXPECT_TRUE(
            manifest.Vouches(file.serverPath, ReadFileBytes(kUpdateSiteDir + file.serverPath)))
            << file.serverPath;

    LineList sample;
    ASSERT_TRUE(sample.LoadFromFile(kSampleDir + kCardFileName));
    sample.RemoveCommentAndBlankLines();
    const LineList cards = SiteLines(kUpdateDataFiles[0].serverPath);
    EXPECT_GT(cards.Count(), sample.Count());
    for (const auto& line : cards)
        EXPECT_GE(SplitFields(line).size(), 17u) << ToUtf8(line);
}

} // namespace
} // namespace qnd
