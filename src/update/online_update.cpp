#include <update/online_update.h>

#include <algorithm>

namespace qnd {

namespace {

// The question before the data files are fetched (Shift-JIS).
constexpr std::string_view kConfirmText =
    "\x8d\xc5\x90\x56\x82\xcc"                 // 最新の
    "\x83\x4a\x81\x5b\x83\x68\x83\x66\x81\x5b\x83\x5e" // カードデータ
    "\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb7\x81\x42" // が存在します。
    "\r\n"
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67" // アップデート
    "\x82\xf0\x8d\x73\x82\xa2\x82\xdc\x82\xb7\x82\xa9\x81\x48"; // を行いますか？

constexpr std::string_view kDoneText =
    "\x83\x49\x83\x93\x83\x89\x83\x43\x83\x93"         // オンライン
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67" // アップデート
    "\x82\xaa\x8a\xae\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"; // が完了しました。

constexpr std::string_view kNoResponseText =
    "\x83\x54\x81\x5b\x83\x6f\x81\x5b" // サーバー
    "\x82\xa9\x82\xe7\x82\xcc"         // からの
    "\x89\x9e\x93\x9a\x82\xaa"         // 応答が
    "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42"; // ありません。

constexpr int kAnswerOk = 1;

// Keeps the flag set for exactly as long as the procedure runs, whichever
// way it leaves, a thrown FileError included.
class UpdatingFlag {
public:
    explicit UpdatingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    UpdatingFlag(const UpdatingFlag&) = delete;
    UpdatingFlag& operator=(const UpdatingFlag&) = delete;
    ~UpdatingFlag() { flag_ = false; }

private:
    bool& flag_;
};

// Fetches and stores the data files in order. False at the first file that
// does not arrive; the files stored before it stay stored.
bool StoreDataFiles(const DownloadClient& client, const std::string& baseUrl,
                    const std::string& appDir, LineList& work)
{
    for (const UpdateFile& file : kUpdateDataFiles) {
        if (!client.DownloadLines(baseUrl + file.serverPath, work))
            return false;
        work.SaveToFile(appDir + file.storedName);
    }
    return true;
}

} // namespace

std::optional<UpdateMessage> MessageForResult(int code)
{
    switch (code) {
    case kUpdateDone:
        return UpdateMessage{kDoneText, kMessageInfo, kButtonsOk};
    case kUpdateNoResponse:
        return UpdateMessage{kNoResponseText, kMessageFailure, kButtonsOk};
    default:
        return std::nullopt;
    }
}

bool IsNewerVersion(std::string_view versionLine, std::string_view dataVer)
{
    // Bytes above 0x7F are Shift-JIS lead bytes and must sort above ASCII,
    // whatever the signedness of char.
    auto unsignedLess = [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    };
    return std::lexicographical_compare(dataVer.begin(), dataVer.end(), versionLine.begin(),
                                        versionLine.end(), unsignedLess);
}

int RunOnlineUpdate(const UpdateTarget& target, const DownloadClient& client,
                    const std::string& baseUrl, const AskUser& ask)
{
    UpdatingFlag updating(target.updating);
    LineList work;
    if (!client.IsOnline())
        return kUpdateNoConnection;
    // A version file that holds no line (it begins with NUL) gives nothing
    // to compare and is taken as no answer from the server.
    if (!client.DownloadLines(baseUrl + kVersionFilePath, work) || work.Empty())
        return kUpdateNoResponse;
    const std::string version(work.Get(0));
    if (!IsNewerVersion(version, target.settings.DataVer))
        return kUpdateUpToDate;
    if (ask(kConfirmText, kMessageInfo, kButtonsOkCancel) != kAnswerOk)
        return kUpdateDeclined;

    const std::string& appDir = target.data.AppDir();
    if (!StoreDataFiles(client, baseUrl, appDir, work))
        return kUpdateNoResponse;
    target.settings.DataVer = version;
    SaveSettings(target.settings, appDir);
    target.data.LoadCardList(appDir + kCardFileName, target.settings.Online);
    target.data.LoadExplanationList(appDir + kExplanationFileName);
    return kUpdateDone;
}

} // namespace qnd
