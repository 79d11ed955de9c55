#include <update/online_update.h>
#include <update/progress_text.h>
#include <update/update_manifest.h>
#include <update/update_recovery.h>
#include <update/update_signing.h>
#include <update/update_store.h>

#include <fileio/file_error.h>
#include <text/commatext.h>

#include <gtest/gtest.h>
#include <support/http_server.h>
#include <support/signing_keys.h>
#include <support/test_support.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qnd::test::ReadFileBytes;
using qnd::test::Sjis;
using qnd::test::TempDir;
using qnd::test::WriteFileBytes;

// IsOnline decided by the test: the machine running it may have no network
// at all, while the server is on 127.0.0.1 either way.
class TestClient : public qnd::DownloadClient {
public:
    explicit TestClient(bool online)
        : qnd::DownloadClient(qnd::DownloadLimits{500ms, 300ms, 1 << 20, 10})
        , online_(online)
    {
    }
    bool IsOnline(std::string_view) const override { return online_; }

private:
    bool online_;
};

struct Question {
    std::string message;
    qnd::MessageKind kind;
    qnd::ButtonSet buttons;
};

// What AppDir holds before the update.
const std::map<std::string, std::string> kOldFiles{
    {"cardlist_off.csv", "1,a,b,c,OldCard,100\r\n"},
    {"ex_list.csv", "e,OldAbility,old explanation\r\n"},
    {"revlist.csv", "r,OldCard,5,110\r\n"},
    {"card_history.txt", "old history\r\n"},
};

// What the server offers, with LF line ends, a comment line and a missing
// final line end, and what is stored from it.
struct ServedFile {
    const char* serverPath;
    std::string served;
    const char* storedName;
    std::string stored;
};
const std::vector<ServedFile> kNewFiles{
    {"qnd/cardlist_off.csv", "# cards\n1,a,b,c,NewCard,100\n2,a,b,c,Other,200", "cardlist_off.csv",
     "# cards\r\n1,a,b,c,NewCard,100\r\n2,a,b,c,Other,200\r\n"},
    {"qnd/ex_list.csv", "e,NewAbility,new explanation\n\n", "ex_list.csv",
     "e,NewAbility,new explanation\r\n\r\n"},
    {"qnd/revlist.csv", "r,NewCard,5,150\r", "revlist.csv", "r,NewCard,5,150\r\n"},
    {"qnd/card_history.txt", "history 1\nhistory 2\n", "card_history.txt",
     "history 1\r\nhistory 2\r\n"},
};

const std::vector<std::string> kOldCardList{"1,a,b,c,OldCard,100"};
const std::vector<std::string> kAllRequests{
    "/qnd/newest.dat",  "/qnd/cardlist_off.csv", "/qnd/ex_list.csv",
    "/qnd/revlist.csv", "/qnd/card_history.txt",
};

class OnlineUpdateTest : public ::testing::Test {
protected:
    OnlineUpdateTest()
    {
        fs::create_directory(serverRoot_.Path() / "qnd");
        for (const auto& [name, bytes] : kOldFiles)
            WriteFileBytes(appDir_.File(name), bytes);
        settings_.dataVer = "1";
        qnd::SaveSettings(settings_, appDirPath_);
        data_.LoadCardList(appDirPath_ + qnd::kCardFileName, settings_.online);
        data_.LoadExplanationList(appDirPath_ + qnd::kExplanationFileName);
        data_.SearchCards("OldCard");
    }

    void Serve(const std::string& serverPath, const std::string& bytes) const
    {
        WriteFileBytes(serverRoot_.File(serverPath), bytes);
    }
    // A version line and an empty line: no manifest.
    void ServeVersionTwo() const
    {
        Serve(qnd::kVersionFilePath, "2\n\n");
        for (const ServedFile& file : kNewFiles)
            Serve(file.serverPath, file.served);
    }
    // With a manifest after the version line; change may alter the lines.
    // Returns the version file.
    std::string ServeVersionTwoWithManifest(
        const std::function<void(std::vector<std::string>&)>& change = nullptr) const
    {
        ServeVersionTwo();
        std::vector<std::string> lines{"2"};
        for (const ServedFile& file : kNewFiles)
            lines.push_back(qnd::ManifestLine(file.serverPath, file.served));
        if (change)
            change(lines);
        std::string versionFile;
        for (const std::string& line : lines)
            versionFile += line + "\r\n";
        Serve(qnd::kVersionFilePath, versionFile);
        return versionFile;
    }

    qnd::UpdateResult RunFrom(const std::string& baseUrl, qnd::TransferRunner& transfers)
    {
        qnd::AskUser ask = [this](std::string_view message, qnd::MessageKind kind,
                                  qnd::ButtonSet buttons) {
            questions_.push_back({std::string(message), kind, buttons});
            return answer_;
        };
        return qnd::RunOnlineUpdate({data_, settings_}, onlineClient_, baseUrl, ask, transfers,
                                    checks_, &cause_);
    }
    qnd::UpdateResult RunFrom(const std::string& baseUrl)
    {
        qnd::DirectTransferRunner direct;
        return RunFrom(baseUrl, direct);
    }

    // The update completed: the new files, the new version, the new lists.
    void ExpectVersionTwoStored()
    {
        for (const ServedFile& file : kNewFiles)
            EXPECT_EQ(AppFile(file.storedName), file.stored) << file.storedName;
        EXPECT_EQ(settings_.dataVer, "2");
        EXPECT_EQ(StoredDataVer(), "2");
        EXPECT_EQ(data_.CardList().Count(), 2u);
    }
    // Back to version one, for the next case of a table.
    void RestoreVersionOne()
    {
        for (const auto& [name, bytes] : kOldFiles)
            WriteFileBytes(appDir_.File(name), bytes);
        settings_.dataVer = "1";
        qnd::SaveSettings(settings_, appDirPath_);
        data_.LoadCardList(appDirPath_ + qnd::kCardFileName, settings_.online);
    }
    // Nothing changed.
    void ExpectVersionOneKept()
    {
        ExpectOldFiles();
        EXPECT_EQ(settings_.dataVer, "1");
        EXPECT_EQ(StoredDataVer(), "1");
        EXPECT_EQ(data_.CardList().Lines(), kOldCardList);
    }

    qnd::UpdateResult Run(const qnd::DownloadClient& client)
    {
        qnd::AskUser ask = [this](std::string_view message, qnd::MessageKind kind,
                                  qnd::ButtonSet buttons) {
            questions_.push_back({std::string(message), kind, buttons});
            return answer_;
        };
        return qnd::RunOnlineUpdate({data_, settings_}, client, server_.BaseUrl(), ask, checks_,
                                    &cause_);
    }
    qnd::UpdateResult Run() { return Run(onlineClient_); }

    std::string AppFile(const std::string& name) const { return ReadFileBytes(appDir_.File(name)); }

    // The files of AppDir are the old ones, and nothing else is there.
    void ExpectOldFiles() const
    {
        for (const auto& [name, bytes] : kOldFiles)
            EXPECT_EQ(AppFile(name), bytes) << name;
        EXPECT_EQ(AppDirEntries().size(), kOldFiles.size() + 1); // + qnd.ini
    }

    // The folder's entries but the settings' lock file, which saves leave
    // in place.
    std::vector<std::string> AppDirEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(appDir_.Path()))
            if (entry.path().filename() != std::string(qnd::kSettingsFileName) + ".lock")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string StoredDataVer() const { return qnd::LoadSettings(appDirPath_).dataVer; }

    TempDir serverRoot_{"qnd_update_server_"};
    TempDir appDir_{"qnd_update_app_"};
    qnd::test::HttpTestServer server_{serverRoot_.Path().string()};
    TestClient onlineClient_{true};
    std::string appDirPath_ = appDir_.Path().string() + "/";
    qnd::CardData data_{appDirPath_};
    qnd::Settings settings_;
    qnd::DialogAnswer answer_ = qnd::DialogAnswer::Ok;
    std::vector<Question> questions_;
    qnd::UpdateChecks checks_;                             // no key unless a test gives one
    qnd::FailureCause cause_ = qnd::FailureCause::Unknown; // of the last run
};

void ExpectMessage(qnd::UpdateResult code, const std::string& utf8, qnd::MessageKind kind)
{
    SCOPED_TRACE(static_cast<int>(code));
    const std::optional<qnd::UpdateMessage> message = qnd::MessageForResult(code);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->text, Sjis(utf8));
    EXPECT_EQ(message->kind, kind);
    EXPECT_EQ(message->buttons, qnd::ButtonSet::Ok);
}

TEST(UpdateMessageTest, OnlyCompletionAndNoResponseShowAMessage)
{
    ExpectMessage(qnd::UpdateResult::Done, "オンラインアップデートが完了しました。",
                  qnd::MessageKind::Info);
    ExpectMessage(qnd::UpdateResult::NoResponse, "サーバーからの応答がありません。",
                  qnd::MessageKind::Failure);
    for (qnd::UpdateResult code :
         {qnd::UpdateResult::UpToDate, qnd::UpdateResult::Declined, qnd::UpdateResult::NoConnection,
          static_cast<qnd::UpdateResult>(5), static_cast<qnd::UpdateResult>(-1)})
        EXPECT_FALSE(qnd::MessageForResult(code).has_value()) << static_cast<int>(code);
}

struct VersionCase {
    std::string versionLine;
    std::string dataVer;
    bool newer;
};

TEST(VersionOrderTest, ComparesUnsignedBytesAsText)
{
    const VersionCase cases[] = {
        {"2", "1", true},         {"1", "1", false},
        {"1", "2", false},        {"10", "9", false},      // text, not numbers
        {"9", "10", true},        {"00", "0", true},       // a longer text with the same beginning
        {"0", "00", false},       {"", "0", false},        // an empty line is never newer
        {"", "", false},          {"2024 ", "2024", true}, // blanks belong to the line
        {"\x81\x40", "z", true},                           // a lead byte sorts above ASCII
        {"z", "\x81\x40", false}, {"a\xff", "a\x80", true},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.versionLine) + " vs " +
                     testing::PrintToString(c.dataVer));
        EXPECT_EQ(qnd::IsNewerVersion(c.versionLine, c.dataVer), c.newer);
    }
}

TEST_F(OnlineUpdateTest, CompletedUpdateStoresRecordsAndReloads)
{
    ServeVersionTwo();
    settings_.online = true;
    const std::vector<std::string> resultsBefore = data_.ResultList().Lines();

    EXPECT_EQ(Run(), qnd::UpdateResult::Done);

    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0].message, Sjis("最新のカードデータが存在します。") + "\r\n" +
                                         Sjis("アップデートを行いますか？"));
    EXPECT_EQ(questions_[0].kind, qnd::MessageKind::Info);
    EXPECT_EQ(questions_[0].buttons, qnd::ButtonSet::OkCancel);
    EXPECT_EQ(server_.Requests(), kAllRequests);

    for (const ServedFile& file : kNewFiles)
        EXPECT_EQ(AppFile(file.storedName), file.stored) << file.storedName;
    EXPECT_EQ(settings_.dataVer, "2");
    EXPECT_EQ(StoredDataVer(), "2");

    // Reloaded with the new revisions applied, comments stripped; the shown
    // results stay until the next search.
    ASSERT_EQ(data_.CardList().Count(), 2u);
    const qnd::Fields revised = qnd::SplitFields(data_.CardList().Get(0));
    EXPECT_EQ(qnd::FieldAt(revised, 4), "NewCard");
    EXPECT_EQ(qnd::FieldAt(revised, 5), "150");
    EXPECT_EQ(data_.ExplanationList().Lines(),
              std::vector<std::string>{"e,NewAbility,new explanation"});
    EXPECT_EQ(data_.ResultList().Lines(), resultsBefore);
}

struct ComparisonCase {
    const char* serverVersion;
    std::optional<std::string> dataVer; // nothing: no DataVer in qnd.ini
    qnd::UpdateResult result;
};

TEST_F(OnlineUpdateTest, AsksOnlyForANewerVersionAndFetchesNothingMoreWhenDeclined)
{
    answer_ = qnd::DialogAnswer::Cancel;
    for (const ServedFile& file : kNewFiles)
        Serve(file.serverPath, file.served);
    const ComparisonCase cases[] = {
        {"1\r\n", "1", qnd::UpdateResult::UpToDate},
        {"10\r\n", "9", qnd::UpdateResult::UpToDate},
        {"9", "10", qnd::UpdateResult::Declined},
        {"1", std::nullopt, qnd::UpdateResult::Declined}, // DataVer defaults to "0"
        {"0", std::nullopt, qnd::UpdateResult::UpToDate},
    };
    for (const ComparisonCase& c : cases) {
        SCOPED_TRACE(c.serverVersion);
        Serve(qnd::kVersionFilePath, c.serverVersion);
        if (c.dataVer) {
            settings_.dataVer = *c.dataVer;
            qnd::SaveSettings(settings_, appDirPath_);
        } else {
            WriteFileBytes(appDir_.File(qnd::kSettingsFileName), "[qnd]\r\nOnline=0\r\n");
        }
        settings_ = qnd::LoadSettings(appDirPath_);
        const std::string storedBefore = StoredDataVer();
        const std::size_t requestsBefore = server_.Requests().size();
        questions_.clear();

        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(questions_.size(), c.result == qnd::UpdateResult::Declined ? 1u : 0u);
        const std::vector<std::string> requests = server_.Requests();
        EXPECT_EQ(std::vector<std::string>(requests.begin() + requestsBefore, requests.end()),
                  std::vector<std::string>{"/qnd/newest.dat"});
        EXPECT_EQ(StoredDataVer(), storedBefore);
        ExpectOldFiles();
        EXPECT_EQ(data_.CardList().Lines(), kOldCardList);
    }
}

TEST_F(OnlineUpdateTest, VersionFileNotReceivedIsNoResponse)
{
    for (const ServedFile& file : kNewFiles)
        Serve(file.serverPath, file.served);
    const std::optional<std::string> versionFiles[] = {
        std::nullopt,  // missing on the server: 404
        std::string(), // zero bytes
        std::string("\0"
                    "2\r\n",
                    4), // no line at all
    };
    for (const auto& versionFile : versionFiles) {
        SCOPED_TRACE(versionFile ? testing::PrintToString(*versionFile) : "missing");
        fs::remove(serverRoot_.File(qnd::kVersionFilePath));
        if (versionFile)
            Serve(qnd::kVersionFilePath, *versionFile);
        EXPECT_EQ(Run(), qnd::UpdateResult::NoResponse);
        EXPECT_TRUE(questions_.empty());
        EXPECT_EQ(settings_.dataVer, "1");
        ExpectOldFiles();
    }
}

// Every file is received before the first is stored, so a card list of the
// new version never lies beside revisions of the old one.
TEST_F(OnlineUpdateTest, AFileNotReceivedLeavesEveryFileAsItWas)
{
    struct Case {
        const char* what;
        const char* serverPath;
        std::optional<std::string> served; // nothing: missing on the server
        std::size_t requests;              // the version file included
    };
    const Case cases[] = {
        {"second file missing", "qnd/ex_list.csv", std::nullopt, 3},
        {"second file of zero bytes", "qnd/ex_list.csv", std::string(), 3},
        {"last file missing", "qnd/card_history.txt", std::nullopt, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServeVersionTwo();
        fs::remove(serverRoot_.File(c.serverPath));
        if (c.served)
            Serve(c.serverPath, *c.served);
        const std::size_t requestsBefore = server_.Requests().size();

        EXPECT_EQ(Run(), qnd::UpdateResult::NoResponse);

        // Nothing is fetched after the file that did not arrive.
        const std::vector<std::string> requests = server_.Requests();
        EXPECT_EQ(
            std::vector<std::string>(requests.begin() + requestsBefore, requests.end()),
            std::vector<std::string>(kAllRequests.begin(), kAllRequests.begin() + c.requests));
        ExpectOldFiles();
        EXPECT_EQ(settings_.dataVer, "1");
        EXPECT_EQ(StoredDataVer(), "1");
        EXPECT_EQ(data_.CardList().Lines(), kOldCardList);
    }
}

// A folder served gzip-coded, asked for or not (nginx's gzip_static always
// sends the .gz to everyone), updates as a plain one does: the version file
// included, whose coded first line would otherwise never look newer.
TEST_F(OnlineUpdateTest, GzipCodedFolderUpdatesLikeAPlainOne)
{
    for (const char* folder : {"/gzip/", "/gzip-if-asked/"}) {
        SCOPED_TRACE(folder);
        for (bool manifest : {false, true}) {
            SCOPED_TRACE(manifest ? "with manifest" : "without manifest");
            if (manifest)
                ServeVersionTwoWithManifest();
            else
                ServeVersionTwo();
            EXPECT_EQ(RunFrom(server_.Url(folder)), qnd::UpdateResult::Done);
            ExpectVersionTwoStored();
            RestoreVersionOne();
        }
    }
}

struct FolderCase {
    const char* what;
    const char* folder;
    bool manifest;
    qnd::UpdateResult result;
};

// A body that only the closing connection ended may have been cut anywhere;
// only the manifest can tell a whole one from a cut one.
TEST_F(OnlineUpdateTest, CloseDelimitedFilesNeedTheManifest)
{
    const FolderCase cases[] = {
        {"whole, with manifest", "/close-data/", true, qnd::UpdateResult::Done},
        {"whole, no manifest", "/close-data/", false, qnd::UpdateResult::NoResponse},
        {"cut in half, with manifest", "/close-short-data/", true, qnd::UpdateResult::NoResponse},
        {"cut in half, no manifest", "/close-short-data/", false, qnd::UpdateResult::NoResponse},
        {"version file close-delimited", "/close/", true, qnd::UpdateResult::NoResponse},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.manifest)
            ServeVersionTwoWithManifest();
        else
            ServeVersionTwo();
        EXPECT_EQ(RunFrom(server_.Url(c.folder)), c.result);
        if (c.result == qnd::UpdateResult::Done) {
            ExpectVersionTwoStored();
            RestoreVersionOne();
        } else {
            ExpectVersionOneKept();
        }
    }
}

struct ManifestCase {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    qnd::UpdateResult result;
};

// With a manifest, every file must be listed and agree with it in size and
// hash; a file that does not counts as not received, and nothing is stored.
TEST_F(OnlineUpdateTest, FilesMustAgreeWithTheManifest)
{
    const auto replaceWord = [](std::size_t line, std::size_t word, std::string value) {
        return [=](std::vector<std::string>& lines) {
            std::vector<std::string> words;
            std::istringstream in(lines[line]);
            for (std::string w; in >> w;)
                words.push_back(w);
            words[word] = value;
            lines[line] = words[0] + " " + words[1] + " " + words[2];
        };
    };
    const std::string wrongHash = qnd::Sha256Hex("something else");
    const ManifestCase cases[] = {
        {"as served", nullptr, qnd::UpdateResult::Done},
        {"empty lines among the entries, in upper-case hex",
         [](std::vector<std::string>& lines) {
             lines.insert(lines.begin() + 1, "");
             for (char& c : lines[2])
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             lines[2].replace(0, 20, "qnd/cardlist_off.csv");
         },
         qnd::UpdateResult::Done},
        {"second file one byte longer",
         replaceWord(2, 1, std::to_string(kNewFiles[1].served.size() + 1)),
         qnd::UpdateResult::NoResponse},
        {"third file with another hash", replaceWord(3, 2, wrongHash),
         qnd::UpdateResult::NoResponse},
        {"last file not listed", [](std::vector<std::string>& lines) { lines.pop_back(); },
         qnd::UpdateResult::NoResponse},
        {"first file listed twice, once wrongly",
         [&](std::vector<std::string>& lines) {
             lines.push_back("qnd/cardlist_off.csv 1 " + wrongHash);
         },
         qnd::UpdateResult::NoResponse},
    };
    for (const ManifestCase& c : cases) {
        SCOPED_TRACE(c.what);
        ServeVersionTwoWithManifest(c.change);
        EXPECT_EQ(Run(), c.result);
        if (c.result == qnd::UpdateResult::Done) {
            ExpectVersionTwoStored();
            RestoreVersionOne();
        } else {
            ExpectVersionOneKept();
        }
    }
}

// Runs each step's work on a thread of its own, as the window does, and
// lets Watch look at its progress every 5 ms while it runs, as the window's
// event loop goes on.
class ThreadedRunner : public qnd::TransferRunner {
public:
    void Run(const std::function<void(qnd::TransferProgress&)>& work) override
    {
        qnd::TransferProgress progress;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work(progress);
            done = true;
        });
        const auto started = std::chrono::steady_clock::now();
        while (!done) {
            Watch(progress, std::chrono::steady_clock::now() - started);
            std::this_thread::sleep_for(5ms);
        }
        worker.join();
        Ended(progress);
        ++runs_;
    }

    // Steps run to their end so far.
    int Runs() const { return runs_; }

protected:
    virtual void Watch(qnd::TransferProgress& progress,
                       std::chrono::steady_clock::duration running) = 0;
    virtual void Ended(const qnd::TransferProgress& /*progress*/) {}

private:
    int runs_ = 0;
};

// Asks the work to stop once the given file has begun to arrive.
class CancellingRunner : public ThreadedRunner {
public:
    explicit CancellingRunner(int cancelAtFile) : cancelAtFile_(cancelAtFile) {}

    std::optional<std::chrono::steady_clock::duration> Stopped() const { return stopped_; }

private:
    void Watch(qnd::TransferProgress& progress, std::chrono::steady_clock::duration) override
    {
        if (progress.fileNumber == cancelAtFile_ && progress.received > 0 && !progress.cancel) {
            cancelledAt_ = std::chrono::steady_clock::now();
            progress.cancel = true;
        }
    }
    void Ended(const qnd::TransferProgress& progress) override
    {
        if (progress.cancel)
            stopped_ = std::chrono::steady_clock::now() - cancelledAt_;
    }

    int cancelAtFile_;
    std::chrono::steady_clock::time_point cancelledAt_{};
    std::optional<std::chrono::steady_clock::duration> stopped_;
};

// Stopped while a file arrives: as declined. Nothing stored, no message, no
// further request, and the next run offers the update again.
TEST_F(OnlineUpdateTest, CancelDuringATransferStoresNothing)
{
    ServeVersionTwoWithManifest();
    for (int file : {0, 2}) { // the version file, the second data file
        SCOPED_TRACE(file);
        questions_.clear();
        const std::size_t requestsBefore = server_.Requests().size();
        CancellingRunner runner(file);
        EXPECT_EQ(RunFrom(server_.Url("/slow/1500/"), runner), qnd::UpdateResult::Declined);
        ASSERT_TRUE(runner.Stopped().has_value());
        EXPECT_LT(*runner.Stopped(), 2s);
        std::cout
            << "file " << file << ": cancel to end of transfer "
            << std::chrono::duration_cast<std::chrono::milliseconds>(*runner.Stopped()).count()
            << " ms\n";
        EXPECT_EQ(server_.Requests().size() - requestsBefore, static_cast<std::size_t>(file + 1));
        EXPECT_EQ(questions_.size(), file == 0 ? 0u : 1u);
        ExpectVersionOneKept();
    }
    questions_.clear();
    EXPECT_EQ(Run(), qnd::UpdateResult::Done);
    EXPECT_EQ(questions_.size(), 1u);
}

TEST(UpdateManifestTest, Sha256OfKnownTexts)
{
    EXPECT_EQ(qnd::Sha256Hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(qnd::Sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(qnd::ManifestLine("qnd/x.csv", "abc"),
              "qnd/x.csv 3 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// After the version line, a line that begins like an entry (a path in the
// data files' folder, or a beginning of one) must be an entry of one of the
// four data files: one that is not gives no manifest at all, rather than a
// manifest that says nothing about the file it was meant for. Any other line
// is a note, and is not read.
TEST(UpdateManifestTest, ALineThatBeginsLikeAnEntryMustBeOne)
{
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const std::string entry = "qnd/revlist.csv 3 " + abc;
    enum class Gives { Nothing, Empty, Entry };
    const std::pair<std::vector<std::string>, Gives> cases[] = {
        {{"2"}, Gives::Empty},
        {{"2", "", " \t"}, Gives::Empty},
        {{entry}, Gives::Empty}, // the version line is never an entry
        {{"2", entry}, Gives::Entry},
        {{"2", "", "\tqnd/revlist.csv  3\t" + abc + " ", ""}, Gives::Entry}, // any blanks
        {{"2", "second line is not read"}, Gives::Empty},
        {{"2", "# a comment", entry, "made by hand"}, Gives::Entry},
        {{"2", "revlist.csv 3 " + abc}, Gives::Empty},     // the stored name: no path, a note
        {{"2", "qnd/revlist.csv 3 023c"}, Gives::Nothing}, // cut inside the hash
        {{"2", "qnd/revlist.csv 3 " + abc.substr(1)}, Gives::Nothing}, // 63 digits
        {{"2", "qnd/revlist.csv three " + abc}, Gives::Nothing},
        {{"2", "qnd/revlist.csv -3 " + abc}, Gives::Nothing},
        {{"2", "qnd/revlist.csv 3 " + abc + " extra"}, Gives::Nothing},
        {{"2", "qnd/revlist.csv 3 g" + abc.substr(1)}, Gives::Nothing}, // not hexadecimal
        {{"2", "qnd/x.csv 3 " + abc}, Gives::Nothing},                  // not one of the four
        {{"2", "qnd/newest.dat 3 " + abc}, Gives::Nothing},             // the version file itself
        {{"2", entry, "qnd/revlist.csv 3"}, Gives::Nothing},            // cut after a good entry
        {{"2", entry, "qnd/rev"}, Gives::Nothing},                      // cut inside the path
        {{"2", "q"}, Gives::Nothing},
    };
    for (const auto& [lines, gives] : cases) {
        SCOPED_TRACE(testing::PrintToString(lines));
        qnd::LineList versionFile;
        for (const std::string& line : lines)
            versionFile.Add(line);
        const auto manifest = qnd::UpdateManifest::FromVersionFile(versionFile);
        ASSERT_EQ(manifest.has_value(), gives != Gives::Nothing);
        if (!manifest)
            continue;
        EXPECT_EQ(manifest->Empty(), gives == Gives::Empty);
        EXPECT_EQ(manifest->Vouches("qnd/revlist.csv", "abc"), gives == Gives::Entry);
        EXPECT_FALSE(manifest->Vouches("qnd/revlist.csv", "abd"));
        EXPECT_FALSE(manifest->Vouches("qnd/ex_list.csv", "abc"));
    }
}

TEST(ProgressTextTest, SaysWhichFileAndHowMuchOfIt)
{
    const struct {
        int file;
        std::int64_t received;
        std::int64_t total;
        const char* utf8;
    } cases[] = {
        {0, 0, -1, "サーバーに問い合わせています\r\n0 バイト"},
        {1, 1279, 2555, "cardlist_off.csv を受信しています（1/4）\r\n1,279 / 2,555 バイト"},
        {2, 999, 1000, "ex_list.csv を受信しています（2/4）\r\n999 / 1,000 バイト"},
        {3, 1234567, -1, "revlist.csv を受信しています（3/4）\r\n1,234,567 バイト"},
        {4, 2100000, 2100000,
         "card_history.txt を受信しています（4/4）\r\n2,100,000 / 2,100,000 バイト"},
        {qnd::kWaitingForOtherCopy, 0, -1,
         "ほかの Quendle が保存中です。\r\n終わるまで待っています"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qnd::ProgressText(c.file, c.received, c.total), Sjis(c.utf8));
}

// A version file with a damaged entry, or a NUL anywhere, offers nothing:
// cut inside its first entry (and framed whole), it once let a cut card list
// be stored as version 3; after a NUL, the lines were once not looked at.
TEST_F(OnlineUpdateTest, DamagedVersionFileOffersNothing)
{
    using namespace std::string_literals;
    ServeVersionTwo();
    const std::string cardsEntry = qnd::ManifestLine(kNewFiles[0].serverPath, kNewFiles[0].served);
    const std::string versionFiles[] = {
        "3\r\nqnd/cardlist_off.csv 12633 023c",
        "3\r\n" + cardsEntry + "\r\nqnd/other.csv 5 " + qnd::Sha256Hex("other") + "\r\n",
        "3\r\n\0# comment\r\nqnd/evil.csv 1 x\r\n"s,
        "3\r\n# comment\0\r\n"s,
    };
    for (const std::string& versionFile : versionFiles) {
        SCOPED_TRACE(testing::PrintToString(versionFile));
        Serve(qnd::kVersionFilePath, versionFile);
        const std::size_t requestsBefore = server_.Requests().size();
        EXPECT_EQ(Run(), qnd::UpdateResult::NoResponse);
        EXPECT_TRUE(questions_.empty());
        EXPECT_EQ(server_.Requests().size() - requestsBefore, 1u);
        ExpectVersionOneKept();
    }
}

// A folder whose version file carries a note after the version line, as
// older folders do, updates as before; a note beside the entries does not
// stop them from being checked.
TEST_F(OnlineUpdateTest, NotesAfterTheVersionLineAreNotRead)
{
    ServeVersionTwo();
    Serve(qnd::kVersionFilePath, "2\nsecond line is not read\n");
    EXPECT_EQ(Run(), qnd::UpdateResult::Done);
    ExpectVersionTwoStored();

    RestoreVersionOne();
    const auto withNote = [](std::vector<std::string>& lines) {
        lines.insert(lines.begin() + 1, "# made by hand");
    };
    ServeVersionTwoWithManifest(withNote);
    Serve(kNewFiles[1].serverPath, "e,Other,not what the entry says\r\n");
    EXPECT_EQ(Run(), qnd::UpdateResult::NoResponse);
    EXPECT_EQ(cause_, qnd::FailureCause::Mismatch);
    ExpectVersionOneKept();

    ServeVersionTwoWithManifest(withNote);
    EXPECT_EQ(Run(), qnd::UpdateResult::Done);
    ExpectVersionTwoStored();
}

// With a key built in, only a version file it verifies is taken; with the
// manifest inside the signed part, every data file is checked too.
class SignedUpdateTest : public OnlineUpdateTest {
protected:
    SignedUpdateTest() { checks_.publicKey = key_.PublicKey(); }

    // The version file with its manifest, signed by key, altered by change.
    void ServeSigned(const qnd::SigningKey& key,
                     const std::function<void(std::string&)>& change = nullptr) const
    {
        std::string signedFile = qnd::SignedVersionFile(ServeVersionTwoWithManifest(), key);
        if (change)
            change(signedFile);
        Serve(qnd::kVersionFilePath, signedFile);
    }

    qnd::SigningKey key_ = *qnd::SigningKey::FromPem(qnd::test::NewEd25519Pem());
    qnd::SigningKey otherKey_ = *qnd::SigningKey::FromPem(qnd::test::NewEd25519Pem());
};

struct SignedCase {
    const char* what;
    std::function<void()> serve;
    const char* folder;
    qnd::UpdateResult result;
    qnd::FailureCause cause;
};

TEST_F(SignedUpdateTest, OnlyAVersionFileTheKeyVerifiesIsTaken)
{
    const auto flipByte = [](std::size_t at) {
        return [at](std::string& bytes) { bytes[at] = static_cast<char>(bytes[at] ^ 0x01); };
    };
    const SignedCase cases[] = {
        {"unsigned", [this] { ServeVersionTwoWithManifest(); }, "/", qnd::UpdateResult::NoResponse,
         qnd::FailureCause::BadSignature},
        {"signed with another key", [this] { ServeSigned(otherKey_); }, "/",
         qnd::UpdateResult::NoResponse, qnd::FailureCause::BadSignature},
        {"one byte of the version line changed", [&] { ServeSigned(key_, flipByte(0)); }, "/",
         qnd::UpdateResult::NoResponse, qnd::FailureCause::BadSignature},
        {"one byte of an entry changed", [&] { ServeSigned(key_, flipByte(40)); }, "/",
         qnd::UpdateResult::NoResponse, qnd::FailureCause::BadSignature},
        {"one byte of a data file changed",
         [this] {
             ServeSigned(key_);
             std::string cards = kNewFiles[0].served;
             cards[3] = static_cast<char>(cards[3] ^ 0x01);
             Serve(kNewFiles[0].serverPath, cards);
         },
         "/", qnd::UpdateResult::NoResponse, qnd::FailureCause::Mismatch},
        {"signed and whole", [this] { ServeSigned(key_); }, "/", qnd::UpdateResult::Done,
         qnd::FailureCause::Unknown},
        {"signed and gzip-coded", [this] { ServeSigned(key_); }, "/gzip/", qnd::UpdateResult::Done,
         qnd::FailureCause::Unknown},
        {"signed and close-delimited", [this] { ServeSigned(key_); }, "/close/",
         qnd::UpdateResult::Done, qnd::FailureCause::Unknown},
        {"signed, close-delimited and cut in half", [this] { ServeSigned(key_); }, "/close-short/",
         qnd::UpdateResult::NoResponse, qnd::FailureCause::BadSignature},
    };
    for (const SignedCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.serve();
        questions_.clear();
        EXPECT_EQ(RunFrom(server_.Url(c.folder)), c.result);
        EXPECT_EQ(cause_, c.cause);
        if (c.result == qnd::UpdateResult::Done) {
            ExpectVersionTwoStored();
            RestoreVersionOne();
        } else {
            ExpectVersionOneKept();
            // Nothing is offered for a version file that is not taken.
            EXPECT_EQ(questions_.size(), c.cause == qnd::FailureCause::Mismatch ? 1u : 0u);
        }
    }
}

// Without a key the signature line is not read, and the update is today's.
TEST_F(OnlineUpdateTest, WithoutAKeyTheSignatureLineIsIgnored)
{
    const qnd::SigningKey key = *qnd::SigningKey::FromPem(qnd::test::NewEd25519Pem());
    Serve(qnd::kVersionFilePath, qnd::SignedVersionFile(ServeVersionTwoWithManifest(), key));
    EXPECT_EQ(Run(), qnd::UpdateResult::Done);
    ExpectVersionTwoStored();
    RestoreVersionOne();
    // ... so a close-delimited version file is still refused: nothing vouches
    // for it.
    EXPECT_EQ(RunFrom(server_.Url("/close/")), qnd::UpdateResult::NoResponse);
    ExpectVersionOneKept();
}

// The update names what went wrong; a data file that disagrees with the
// manifest is named as such, a cut one as cut.
TEST_F(OnlineUpdateTest, NoResponseTellsItsCause)
{
    ServeVersionTwoWithManifest([](std::vector<std::string>& lines) {
        lines[2] = "qnd/ex_list.csv 1 " + qnd::Sha256Hex("x");
    });
    EXPECT_EQ(Run(), qnd::UpdateResult::NoResponse);
    EXPECT_EQ(cause_, qnd::FailureCause::Mismatch);

    ServeVersionTwo();
    EXPECT_EQ(RunFrom(server_.Url("/gzip-cut/")), qnd::UpdateResult::NoResponse);
    EXPECT_EQ(cause_, qnd::FailureCause::Cut);
    EXPECT_EQ(RunFrom(server_.Url("/gzip-bad-crc/")), qnd::UpdateResult::NoResponse);
    EXPECT_EQ(cause_, qnd::FailureCause::Cut);
    ExpectVersionOneKept();

    EXPECT_EQ(Run(), qnd::UpdateResult::Done);
    EXPECT_EQ(cause_, qnd::FailureCause::Unknown);
}

TEST(UpdateMessageTest, NoResponseNamesTheKnownCauseOnASecondLine)
{
    const std::pair<qnd::FailureCause, const char*> cases[] = {
        {qnd::FailureCause::Certificate, "サーバーの証明書を確認できません。"},
        {qnd::FailureCause::Mismatch, "ファイルが newest.dat と一致しません。"},
        {qnd::FailureCause::BadSignature, "newest.dat の署名を確認できません。"},
        {qnd::FailureCause::Cut, "転送が途中で切れたか、壊れています。"},
        {qnd::FailureCause::NoAnswer, "接続できないか、応答が途絶えました。"},
    };
    for (const auto& [cause, line] : cases) {
        SCOPED_TRACE(line);
        const auto message = qnd::MessageForResult(qnd::UpdateResult::NoResponse, cause);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->text, Sjis("サーバーからの応答がありません。") + "\r\n" + Sjis(line));
        EXPECT_EQ(message->kind, qnd::MessageKind::Failure);
    }
    EXPECT_EQ(
        qnd::MessageForResult(qnd::UpdateResult::NoResponse, qnd::FailureCause::Unknown)->text,
        Sjis("サーバーからの応答がありません。"));
    EXPECT_EQ(qnd::MessageForResult(qnd::UpdateResult::Done, qnd::FailureCause::Cut)->text,
              Sjis("オンラインアップデートが完了しました。"));
}

TEST_F(OnlineUpdateTest, NoConnectionTouchesNothing)
{
    ServeVersionTwo();
    const TestClient offline(false);
    EXPECT_EQ(Run(offline), qnd::UpdateResult::NoConnection);
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(questions_.empty());
    EXPECT_EQ(settings_.dataVer, "1");
    ExpectOldFiles();
}

TEST_F(OnlineUpdateTest, AFullDiskAtTheSecondFileLeavesEveryFileAsItWas)
{
    ServeVersionTwo();
    // The card list fits under the limit, the longer explanation list does
    // not: a disk that fills up at the second file. A size limit stops root
    // as well, unlike permission bits.
    // The journal, written first, fits as well.
    const std::string longExplanation(4000, 'x');
    Serve("qnd/ex_list.csv", "e,NewAbility," + longExplanation + "\n");
    ASSERT_LT(kNewFiles[0].stored.size(), 64u);
    try {
        const qnd::test::FileSizeLimit limit(2048);
        Run();
        ADD_FAILURE() << "no FileError";
    } catch (const qnd::FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "ファイル " + appDirPath_ + "ex_list.csv を作成できません");
    }
    ExpectVersionOneKept(); // the card list too, and no temporary file left
}

// DataVer is recorded before the first rename: settings that cannot be
// saved leave the old files, with DataVer and the lists as they were, and
// nothing for the next start to finish.
TEST_F(OnlineUpdateTest, SettingsThatCannotBeSavedThrowBeforeAnyFileIsStored)
{
    ServeVersionTwo();
    // A folder in the place of the settings file cannot be replaced, by root
    // either.
    const std::string iniPath = appDir_.File(qnd::kSettingsFileName);
    fs::remove(iniPath);
    fs::create_directory(iniPath);
    try {
        Run();
        ADD_FAILURE() << "no FileError";
    } catch (const qnd::FileError& error) {
        EXPECT_EQ(std::string(error.what()), iniPath + " に書き込めません");
    }
    EXPECT_EQ(settings_.dataVer, "1");
    EXPECT_EQ(data_.CardList().Lines(), kOldCardList);
    fs::remove(iniPath);
    EXPECT_EQ(qnd::RecoverUnfinishedUpdate(appDirPath_), qnd::Recovery::NothingLeft);
    qnd::SaveSettings(settings_, appDirPath_);
    ExpectVersionOneKept();
}

// Once the store's wait has run for a while, lets go of a lock the test
// holds, or asks the wait to stop.
class LockWaitRunner : public ThreadedRunner {
public:
    // duringWait runs once on the calling thread while the work waits, as a
    // click in the window would.
    LockWaitRunner(int heldLock, bool cancel, std::function<void()> duringWait)
        : heldLock_(heldLock)
        , cancel_(cancel)
        , duringWait_(std::move(duringWait))
    {
    }

    // The progress said it waits for another copy.
    bool WaitShown() const { return waitShown_; }

private:
    void Watch(qnd::TransferProgress& progress,
               std::chrono::steady_clock::duration running) override
    {
        if (Runs() != kWaitRun || running < 300ms)
            return;
        waitShown_ = progress.fileNumber == qnd::kWaitingForOtherCopy;
        if (duringWait_)
            std::exchange(duringWait_, nullptr)();
        if (cancel_)
            progress.cancel = true;
        else
            ::flock(heldLock_, LOCK_UN);
    }

    // After the version file's and the data files'.
    static constexpr int kWaitRun = 2;
    int heldLock_;
    bool cancel_;
    std::function<void()> duringWait_;
    bool waitShown_ = false;
};

// Another copy's store holds the data folder: the wait for it runs through
// the runner (the window's keeps the window alive and offers CANCEL), never
// on the caller's thread, which once waited for good. Meanwhile this copy
// holds no lock its own saves need: a lamp switched during the wait saves
// at once.
TEST_F(OnlineUpdateTest, AWaitForAnotherCopysStoreNeverBlocksTheCaller)
{
    ServeVersionTwo();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "stopped" : "lock let go");
        const int folder = ::open(appDir_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::flock(folder, LOCK_EX), 0);
        // A save that cannot get its lock throws.
        bool saved = false;
        LockWaitRunner runner(folder, cancel, [&] {
            qnd::Settings lamp = qnd::LoadSettings(appDirPath_);
            lamp.stayOnTop = true;
            try {
                qnd::SaveSettings(lamp, appDirPath_);
                saved = qnd::LoadSettings(appDirPath_).stayOnTop;
            } catch (const qnd::FileError& error) {
                ADD_FAILURE() << error.what();
            }
        });
        const qnd::UpdateResult result = RunFrom(server_.BaseUrl(), runner);
        EXPECT_TRUE(saved);
        ::close(folder);
        // The version file, the data files, and the wait.
        EXPECT_EQ(runner.Runs(), 3);
        EXPECT_TRUE(runner.WaitShown());
        if (cancel) {
            EXPECT_EQ(result, qnd::UpdateResult::Declined);
            ExpectVersionOneKept();
        } else {
            EXPECT_EQ(result, qnd::UpdateResult::Done);
            ExpectVersionTwoStored();
        }
    }
}

// Permission bits, so as an ordinary user: root may write any file.
TEST_F(OnlineUpdateTest, AFileThatMayNotBeWrittenStoresNothingAndIsNamed)
{
    if (qnd::test::RanAsOrdinaryUser())
        return;
    ServeVersionTwo();
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        // Written last, so a store that checked only as it went would
        // already have replaced the card list.
        {"card_history.txt", "ファイル " + appDirPath_ + "card_history.txt を作成できません"},
        {qnd::kSettingsFileName, appDirPath_ + "qnd.ini に書き込めません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = appDir_.File(c.name);
        fs::permissions(path,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        try {
            Run();
            ADD_FAILURE() << "no FileError";
        } catch (const qnd::FileError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        ExpectVersionOneKept();
    }
}

} // namespace
