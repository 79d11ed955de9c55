#include <update/online_update.h>

#include <update/update_manifest.h>

#include <algorithm>
#include <array>

namespace qnd {

namespace {

// The question before the data files are fetched (Shift-JIS).
constexpr std::string_view kConfirmText =
    "\x8d\xc5\x90\x56\x82\xcc"                                 // 最新の
    "\x83\x4a\x81\x5b\x83\x68\x83\x66\x81\x5b\x83\x5e"         // カードデータ
    "\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb7\x81\x42" // が存在します。
    "\r\n"
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67"          // アップデート
    "\x82\xf0\x8d\x73\x82\xa2\x82\xdc\x82\xb7\x82\xa9\x81\x48"; // を行いますか？

constexpr std::string_view kDoneText =
    "\x83\x49\x83\x93\x83\x89\x83\x43\x83\x93"                          // オンライン
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67"                  // アップデート
    "\x82\xaa\x8a\xae\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"; // が完了しました。

constexpr std::string_view kNoResponseText =
    "\x83\x54\x81\x5b\x83\x6f\x81\x5b"                  // サーバー
    "\x82\xa9\x82\xe7\x82\xcc"                          // からの
    "\x89\x9e\x93\x9a\x82\xaa"                          // 応答が
    "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42"; // ありません。

constexpr std::size_t kFileCount = kUpdateDataFiles.size();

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

// A data file is taken when it arrived whole, or when only the closed
// connection ended it and the manifest vouches for its bytes; with a
// manifest, its bytes must always agree with it.
bool Acceptable(const Fetched& fetched, const UpdateManifest& manifest, const UpdateFile& file)
{
    switch (fetched.status) {
    case FetchStatus::Whole:
        return manifest.Empty() || manifest.Vouches(file.serverPath, fetched.body);
    case FetchStatus::CloseDelimited:
        return !manifest.Empty() && manifest.Vouches(file.serverPath, fetched.body);
    case FetchStatus::Failed:
    case FetchStatus::Cancelled:
        break;
    }
    return false;
}

enum class Arrival { All, Missing, Cancelled };

struct DataFiles {
    Arrival arrival = Arrival::Missing;
    std::array<std::string, kFileCount> bodies;
};

// Receives and checks every data file, in order, and stops at the first one
// that does not arrive. Runs on the transfer thread: it touches nothing but
// its own result.
DataFiles ReceiveDataFiles(const DownloadClient& client, const std::string& baseUrl,
                           const UpdateManifest& manifest, TransferRunner& transfers)
{
    DataFiles files;
    transfers.Run([&](TransferProgress& progress) {
        for (std::size_t i = 0; i < kFileCount; ++i) {
            progress.fileNumber = static_cast<int>(i + 1);
            Fetched fetched = client.Fetch(baseUrl + kUpdateDataFiles[i].serverPath, &progress);
            if (fetched.status == FetchStatus::Cancelled || progress.cancel) {
                files.arrival = Arrival::Cancelled;
                return;
            }
            if (!Acceptable(fetched, manifest, kUpdateDataFiles[i])) {
                files.arrival = Arrival::Missing;
                return;
            }
            files.bodies[i] = std::move(fetched.body);
        }
        files.arrival = Arrival::All;
    });
    return files;
}

// Stored in the table's order, each file atomically, as the lines the line
// list reads from it.
void StoreDataFiles(const DataFiles& files, const std::string& appDir)
{
    for (std::size_t i = 0; i < kFileCount; ++i) {
        LineList lines;
        lines.LoadFromBytes(files.bodies[i]);
        lines.SaveToFile(appDir + kUpdateDataFiles[i].storedName);
    }
}

} // namespace

void DirectTransferRunner::Run(const std::function<void(TransferProgress&)>& work)
{
    TransferProgress progress;
    work(progress);
}

std::optional<UpdateMessage> MessageForResult(UpdateResult result)
{
    switch (result) {
    case UpdateResult::Done:
        return UpdateMessage{kDoneText, MessageKind::Info, ButtonSet::Ok};
    case UpdateResult::NoResponse:
        return UpdateMessage{kNoResponseText, MessageKind::Failure, ButtonSet::Ok};
    case UpdateResult::UpToDate:
    case UpdateResult::Declined:
    case UpdateResult::NoConnection:
        break;
    }
    return std::nullopt;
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

UpdateResult RunOnlineUpdate(const UpdateTarget& target, const DownloadClient& client,
                             const std::string& baseUrl, const AskUser& ask,
                             TransferRunner& transfers)
{
    UpdatingFlag updating(target.updating);
    if (!client.IsOnline(baseUrl))
        return UpdateResult::NoConnection;

    Fetched versionFile;
    transfers.Run([&](TransferProgress& progress) {
        progress.fileNumber = 0;
        versionFile = client.Fetch(baseUrl + kVersionFilePath, &progress);
    });
    if (versionFile.status == FetchStatus::Cancelled)
        return UpdateResult::Declined;
    // Nothing vouches for the version file itself, so it must arrive whole.
    // One that holds no line (it begins with NUL) gives nothing to compare
    // and is taken as no answer from the server.
    if (versionFile.status != FetchStatus::Whole)
        return UpdateResult::NoResponse;
    LineList work;
    work.LoadFromBytes(versionFile.body);
    if (work.Empty())
        return UpdateResult::NoResponse;
    const std::string version(work.Get(0));
    if (!IsNewerVersion(version, target.settings.DataVer))
        return UpdateResult::UpToDate;
    if (ask(kConfirmText, MessageKind::Info, ButtonSet::OkCancel) != DialogAnswer::Ok)
        return UpdateResult::Declined;

    const UpdateManifest manifest = UpdateManifest::FromVersionFile(work);
    const DataFiles files = ReceiveDataFiles(client, baseUrl, manifest, transfers);
    if (files.arrival == Arrival::Cancelled)
        return UpdateResult::Declined;
    if (files.arrival == Arrival::Missing)
        return UpdateResult::NoResponse;

    const std::string& appDir = target.data.AppDir();
    StoreDataFiles(files, appDir);
    target.settings.DataVer = version;
    SaveSettings(target.settings, appDir, target.savedSettings);
    target.data.LoadCardList(appDir + kCardFileName, target.settings.Online);
    target.data.LoadExplanationList(appDir + kExplanationFileName);
    return UpdateResult::Done;
}

UpdateResult RunOnlineUpdate(const UpdateTarget& target, const DownloadClient& client,
                             const std::string& baseUrl, const AskUser& ask)
{
    DirectTransferRunner transfers;
    return RunOnlineUpdate(target, client, baseUrl, ask, transfers);
}

} // namespace qnd
