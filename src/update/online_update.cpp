#include <update/online_update.h>

#include <text/sjis_literal.h>
#include <update/progress_text.h>
#include <update/update_manifest.h>
#include <update/update_store.h>
#include <update/version_file.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace qnd {

namespace {

// The question before the data files are fetched, and the results.
constexpr std::string_view kConfirmText =
    SjisText<"最新のカードデータが存在します。\r\nアップデートを行いますか？">;
constexpr std::string_view kDoneText = SjisText<"オンラインアップデートが完了しました。">;
constexpr std::string_view kNoResponseText = SjisText<"サーバーからの応答がありません。">;

// The second line of the no-response message: why, when that is known.
constexpr std::string_view kCertificateText = SjisText<"サーバーの証明書を確認できません。">;
constexpr std::string_view kMismatchText = SjisText<"ファイルが newest.dat と一致しません。">;
constexpr std::string_view kSignatureText = SjisText<"newest.dat の署名を確認できません。">;
constexpr std::string_view kCutText = SjisText<"転送が途中で切れたか、壊れています。">;
constexpr std::string_view kNoAnswerText = SjisText<"接続できないか、応答が途絶えました。">;

struct CauseText {
    FailureCause cause;
    std::string_view text;
};
constexpr std::array<CauseText, 5> kCauseTexts{{
    {FailureCause::Certificate, kCertificateText},
    {FailureCause::Mismatch, kMismatchText},
    {FailureCause::BadSignature, kSignatureText},
    {FailureCause::Cut, kCutText},
    {FailureCause::NoAnswer, kNoAnswerText},
}};

constexpr std::size_t kFileCount = kUpdateDataFiles.size();
// How often a lock another copy holds is tried again.
constexpr std::chrono::milliseconds kLockRetry{10};

// A data file is taken when it arrived whole, or when only the closed
// connection ended it and the manifest vouches for its bytes; with a
// manifest, its bytes must always agree with it. Why it was not taken,
// otherwise.
std::optional<FailureCause> Refusal(const Fetched& fetched, const UpdateManifest& manifest,
                                    const UpdateFile& file)
{
    switch (fetched.status) {
    case FetchStatus::Whole:
        if (manifest.Empty() || manifest.Vouches(file.serverPath, fetched.body))
            return std::nullopt;
        return FailureCause::Mismatch;
    case FetchStatus::CloseDelimited:
        if (manifest.Empty())
            return FailureCause::Unknown;
        if (manifest.Vouches(file.serverPath, fetched.body))
            return std::nullopt;
        return FailureCause::Mismatch;
    case FetchStatus::Failed:
    case FetchStatus::Cancelled:
        break;
    }
    return fetched.cause;
}

enum class Arrival { All, Missing, Cancelled };

struct DataFiles {
    Arrival arrival = Arrival::Missing;
    FailureCause cause = FailureCause::Unknown; // when Missing
    std::array<std::string, kFileCount> bodies;
};

// The version file is taken whole; close-delimited only when a signature
// vouches for it, since a cut one looks the same. Its reading, or why not.
struct VersionFileTaken {
    std::optional<VersionFileReading> reading;
    FailureCause cause = FailureCause::Unknown;
};

VersionFileTaken TakeVersionFile(const Fetched& fetched, const UpdateChecks& checks)
{
    const bool signatureAsked = !checks.publicKey.empty();
    const bool framed = fetched.status == FetchStatus::Whole ||
                        (fetched.status == FetchStatus::CloseDelimited && signatureAsked);
    if (!framed)
        return {std::nullopt, fetched.cause};
    VersionFileReading reading = ReadVersionFile(fetched.body, checks.publicKey);
    switch (reading.problem) {
    case VersionFileProblem::None:
        return {std::move(reading), FailureCause::Unknown};
    case VersionFileProblem::Unsigned:
    case VersionFileProblem::BadSignature:
        return {std::nullopt, FailureCause::BadSignature};
    case VersionFileProblem::NoLine:
    case VersionFileProblem::BadManifest:
        break;
    }
    return {std::nullopt, FailureCause::Unknown};
}

void Tell(FailureCause* told, FailureCause cause)
{
    if (told)
        *told = cause;
}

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
            if (const auto refused = Refusal(fetched, manifest, kUpdateDataFiles[i])) {
                files.arrival = Arrival::Missing;
                files.cause = *refused;
                return;
            }
            files.bodies[i] = std::move(fetched.body);
        }
        files.arrival = Arrival::All;
    });
    return files;
}

// Waits while another copy's store holds the data folder, through the
// runner, so that the window stays alive and its CANCEL ends the wait; then
// takes the settings lock as any save does. False when the user stopped it.
bool TakeStoreLocks(StoreLocks& locks, TransferRunner& transfers)
{
    bool stopped = false;
    if (locks.FolderState() == LockState::Busy)
        transfers.Run([&](TransferProgress& progress) {
            progress.fileNumber = kWaitingForOtherCopy;
            while (locks.TryFolder() == LockState::Busy) {
                if (progress.cancel) {
                    stopped = true;
                    return;
                }
                std::this_thread::sleep_for(kLockRetry);
            }
        });
    if (stopped)
        return false;
    locks.TakeSettings(kSettingsLockWait);
    return true;
}

// Stored as one set, each file as the lines the line list reads from it,
// and the version recorded with them.
void StoreDataFiles(const DataFiles& files, const std::string& appDir, const std::string& version,
                    Settings& settings, Settings* savedSettings, const StoreLocks& locks)
{
    UpdateFileBytes bytes;
    for (std::size_t i = 0; i < kFileCount; ++i) {
        LineList lines;
        lines.LoadFromBytes(files.bodies[i]);
        bytes[i] = lines.ToBytes();
    }
    StoreUpdateFiles(appDir, bytes, version, settings, locks, nullptr, savedSettings);
}

} // namespace

void DirectTransferRunner::Run(const std::function<void(TransferProgress&)>& work)
{
    TransferProgress progress;
    work(progress);
}

std::optional<UpdateMessage> MessageForResult(UpdateResult result, FailureCause cause)
{
    switch (result) {
    case UpdateResult::Done:
        return UpdateMessage{std::string(kDoneText), MessageKind::Info, ButtonSet::Ok};
    case UpdateResult::NoResponse: {
        std::string text(kNoResponseText);
        for (const CauseText& known : kCauseTexts) {
            if (known.cause == cause)
                text += "\r\n" + std::string(known.text);
        }
        return UpdateMessage{std::move(text), MessageKind::Failure, ButtonSet::Ok};
    }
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
                             TransferRunner& transfers, const UpdateChecks& checks,
                             FailureCause* cause)
{
    Tell(cause, FailureCause::Unknown);
    if (!client.IsOnline(baseUrl))
        return UpdateResult::NoConnection;

    Fetched versionFile;
    transfers.Run([&](TransferProgress& progress) {
        progress.fileNumber = 0;
        versionFile = client.Fetch(baseUrl + kVersionFilePath, &progress);
    });
    if (versionFile.status == FetchStatus::Cancelled)
        return UpdateResult::Declined;
    // One that holds no line (it begins with NUL) gives nothing to compare
    // and is taken as no answer from the server, and so is one whose
    // signature or manifest does not hold: nothing is offered.
    const VersionFileTaken taken = TakeVersionFile(versionFile, checks);
    if (!taken.reading) {
        Tell(cause, taken.cause);
        return UpdateResult::NoResponse;
    }
    const std::string& version = taken.reading->version;
    if (!IsNewerVersion(version, target.settings.dataVer))
        return UpdateResult::UpToDate;
    if (ask(kConfirmText, MessageKind::Info, ButtonSet::OkCancel) != DialogAnswer::Ok)
        return UpdateResult::Declined;

    const DataFiles files = ReceiveDataFiles(client, baseUrl, taken.reading->manifest, transfers);
    if (files.arrival == Arrival::Cancelled)
        return UpdateResult::Declined;
    if (files.arrival == Arrival::Missing) {
        Tell(cause, files.cause);
        return UpdateResult::NoResponse;
    }

    const std::string& appDir = target.data.AppDir();
    StoreLocks locks(appDir);
    if (!TakeStoreLocks(locks, transfers))
        return UpdateResult::Declined;
    StoreDataFiles(files, appDir, version, target.settings, target.savedSettings, locks);
    target.data.LoadCardList(appDir + kCardFileName, target.settings.online);
    target.data.LoadExplanationList(appDir + kExplanationFileName);
    return UpdateResult::Done;
}

UpdateResult RunOnlineUpdate(const UpdateTarget& target, const DownloadClient& client,
                             const std::string& baseUrl, const AskUser& ask,
                             const UpdateChecks& checks, FailureCause* cause)
{
    DirectTransferRunner transfers;
    return RunOnlineUpdate(target, client, baseUrl, ask, transfers, checks, cause);
}

} // namespace qnd
