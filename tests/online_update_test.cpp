#include <update/online_update.h>

#include <carddata/commatext.h>
#include <fileio/file_error.h>

#include <gtest/gtest.h>
#include <support/http_server.h>
#include <support/test_support.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
        : qnd::DownloadClient(qnd::DownloadLimits{500ms, 300ms, 1 << 20, 10}), online_(online)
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
    bool updatingWhileAsked;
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
    {"qnd/cardlist_off.csv", "# cards\n1,a,b,c,NewCard,100\n2,a,b,c,Other,200",
     "cardlist_off.csv", "# cards\r\n1,a,b,c,NewCard,100\r\n2,a,b,c,Other,200\r\n"},
    {"qnd/ex_list.csv", "e,NewAbility,new explanation\n\n", "ex_list.csv",
     "e,NewAbility,new explanation\r\n\r\n"},
    {"qnd/revlist.csv", "r,NewCard,5,150\r", "revlist.csv", "r,NewCard,5,150\r\n"},
    {"qnd/card_history.txt", "history 1\nhistory 2\n", "card_history.txt",
     "history 1\r\nhistory 2\r\n"},
};

const std::vector<std::string> kOldCardList{"1,a,b,c,OldCard,100"};
const std::vector<std::string> kAllRequests{
    "/qnd/newest.dat",     "/qnd/cardlist_off.csv", "/qnd/ex_list.csv",
    "/qnd/revlist.csv",    "/qnd/card_history.txt",
};

class OnlineUpdateTest : public ::testing::Test {
protected:
    OnlineUpdateTest()
    {
        fs::create_directory(serverRoot_.Path() / "qnd");
        for (const auto& [name, bytes] : kOldFiles)
            WriteFileBytes(appDir_.File(name), bytes);
        settings_.DataVer = "1";
        qnd::SaveSettings(settings_, appDirPath_);
        data_.LoadCardList(appDirPath_ + qnd::kCardFileName, settings_.Online);
        data_.LoadExplanationList(appDirPath_ + qnd::kExplanationFileName);
        data_.SearchCards("OldCard");
    }

    void Serve(const std::string& serverPath, const std::string& bytes) const
    {
        WriteFileBytes(serverRoot_.File(serverPath), bytes);
    }
    void ServeVersionTwo() const
    {
        Serve(qnd::kVersionFilePath, "2\nnot read\n");
        for (const ServedFile& file : kNewFiles)
            Serve(file.serverPath, file.served);
    }

    qnd::UpdateResult Run(const qnd::DownloadClient& client)
    {
        qnd::AskUser ask = [this](std::string_view message, qnd::MessageKind kind,
                                  qnd::ButtonSet buttons) {
            questions_.push_back({std::string(message), kind, buttons, updating_});
            return answer_;
        };
        return qnd::RunOnlineUpdate({data_, settings_, updating_}, client, server_.BaseUrl(), ask);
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

    std::vector<std::string> AppDirEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(appDir_.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string StoredDataVer() const { return qnd::LoadSettings(appDirPath_).DataVer; }

    TempDir serverRoot_{"qnd_update_server_"};
    TempDir appDir_{"qnd_update_app_"};
    qnd::test::HttpTestServer server_{serverRoot_.Path().string()};
    TestClient onlineClient_{true};
    std::string appDirPath_ = appDir_.Path().string() + "/";
    qnd::CardData data_{appDirPath_};
    qnd::Settings settings_;
    bool updating_ = false;
    qnd::DialogAnswer answer_ = qnd::DialogAnswer::Ok;
    std::vector<Question> questions_;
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
    ExpectMessage(qnd::UpdateResult::Done, "オンラインアップデートが完了しました。", qnd::MessageKind::Info);
    ExpectMessage(qnd::UpdateResult::NoResponse, "サーバーからの応答がありません。", qnd::MessageKind::Failure);
    for (qnd::UpdateResult code : {qnd::UpdateResult::UpToDate, qnd::UpdateResult::Declined,
                                   qnd::UpdateResult::NoConnection, static_cast<qnd::UpdateResult>(5),
                                   static_cast<qnd::UpdateResult>(-1)})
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
        {"2", "1", true},
        {"1", "1", false},
        {"1", "2", false},
        {"10", "9", false},    // text, not numbers
        {"9", "10", true},
        {"00", "0", true},     // a longer text with the same beginning
        {"0", "00", false},
        {"", "0", false},      // an empty line is never newer
        {"", "", false},
        {"2024 ", "2024", true}, // blanks belong to the line
        {"\x81\x40", "z", true}, // a lead byte sorts above ASCII
        {"z", "\x81\x40", false},
        {"a\xff", "a\x80", true},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.versionLine) + " vs " + testing::PrintToString(c.dataVer));
        EXPECT_EQ(qnd::IsNewerVersion(c.versionLine, c.dataVer), c.newer);
    }
}

TEST_F(OnlineUpdateTest, CompletedUpdateStoresRecordsAndReloads)
{
    ServeVersionTwo();
    settings_.Online = true;
    const std::vector<std::string> resultsBefore = data_.ResultList().Lines();

    EXPECT_EQ(Run(), qnd::UpdateResult::Done);

    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0].message,
              Sjis("最新のカードデータが存在します。") + "\r\n" + Sjis("アップデートを行いますか？"));
    EXPECT_EQ(questions_[0].kind, qnd::MessageKind::Info);
    EXPECT_EQ(questions_[0].buttons, qnd::ButtonSet::OkCancel);
    EXPECT_TRUE(questions_[0].updatingWhileAsked);
    EXPECT_FALSE(updating_);
    EXPECT_EQ(server_.Requests(), kAllRequests);

    for (const ServedFile& file : kNewFiles)
        EXPECT_EQ(AppFile(file.storedName), file.stored) << file.storedName;
    EXPECT_EQ(settings_.DataVer, "2");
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
            settings_.DataVer = *c.dataVer;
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
        EXPECT_FALSE(updating_);
        ExpectOldFiles();
        EXPECT_EQ(data_.CardList().Lines(), kOldCardList);
    }
}

TEST_F(OnlineUpdateTest, VersionFileNotReceivedIsNoResponse)
{
    for (const ServedFile& file : kNewFiles)
        Serve(file.serverPath, file.served);
    const std::optional<std::string> versionFiles[] = {
        std::nullopt,              // missing on the server: 404
        std::string(),             // zero bytes
        std::string("\0" "2\r\n", 4), // no line at all
    };
    for (const auto& versionFile : versionFiles) {
        SCOPED_TRACE(versionFile ? testing::PrintToString(*versionFile) : "missing");
        fs::remove(serverRoot_.File(qnd::kVersionFilePath));
        if (versionFile)
            Serve(qnd::kVersionFilePath, *versionFile);
        EXPECT_EQ(Run(), qnd::UpdateResult::NoResponse);
        EXPECT_TRUE(questions_.empty());
        EXPECT_EQ(settings_.DataVer, "1");
        EXPECT_FALSE(updating_);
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
        EXPECT_EQ(std::vector<std::string>(requests.begin() + requestsBefore, requests.end()),
                  std::vector<std::string>(kAllRequests.begin(), kAllRequests.begin() + c.requests));
        ExpectOldFiles();
        EXPECT_EQ(settings_.DataVer, "1");
        EXPECT_EQ(StoredDataVer(), "1");
        EXPECT_EQ(data_.CardList().Lines(), kOldCardList);
        EXPECT_FALSE(updating_);
    }
}

TEST_F(OnlineUpdateTest, NoConnectionTouchesNothing)
{
    ServeVersionTwo();
    const TestClient offline(false);
    EXPECT_EQ(Run(offline), qnd::UpdateResult::NoConnection);
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(questions_.empty());
    EXPECT_FALSE(updating_);
    EXPECT_EQ(settings_.DataVer, "1");
    ExpectOldFiles();
}

TEST_F(OnlineUpdateTest, DataFileThatCannotBeWrittenThrowsAfterCleaningUp)
{
    ServeVersionTwo();
    // The card list fits under the limit, the longer explanation list does
    // not. A size limit stops root as well, unlike permission bits.
    const std::string longExplanation(200, 'x');
    Serve("qnd/ex_list.csv", "e,NewAbility," + longExplanation + "\n");
    ASSERT_LT(kNewFiles[0].stored.size(), 64u);
    try {
        const qnd::test::FileSizeLimit limit(64);
        Run();
        ADD_FAILURE() << "no FileError";
    } catch (const qnd::FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "ファイル " + appDirPath_ + "ex_list.csv を作成できません");
    }
    EXPECT_FALSE(updating_);
    EXPECT_EQ(AppFile("cardlist_off.csv"), kNewFiles[0].stored);
    for (const char* name : {"ex_list.csv", "revlist.csv", "card_history.txt"})
        EXPECT_EQ(AppFile(name), kOldFiles.at(name)) << name;
    EXPECT_EQ(AppDirEntries().size(), kOldFiles.size() + 1) << "a temporary file was left";
    EXPECT_EQ(settings_.DataVer, "1");
    EXPECT_EQ(StoredDataVer(), "1");
    EXPECT_EQ(data_.CardList().Lines(), kOldCardList);
}

TEST_F(OnlineUpdateTest, SettingsThatCannotBeSavedThrowAfterTheFilesAreStored)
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
    EXPECT_FALSE(updating_);
    for (const ServedFile& file : kNewFiles)
        EXPECT_EQ(AppFile(file.storedName), file.stored) << file.storedName;
    EXPECT_EQ(settings_.DataVer, "2");
    EXPECT_EQ(data_.CardList().Lines(), kOldCardList);
}

} // namespace
