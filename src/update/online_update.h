#pragma once
// The online update: compare the server's data version with the recorded
// one, ask the user, receive the four data files, store them in AppDir,
// record the version and reload the card lists. Runs at most once per run,
// from the main window's activation handler, which shows the message of the
// result.
#include <carddata/carddata.h>
#include <fileio/data_files.h>
#include <settings/settings.h>
#include <update/download_client.h>
#include <update/update_codes.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

// Shows a Shift-JIS message in the message dialog and returns the answer.
using AskUser =
    std::function<DialogAnswer(std::string_view message, MessageKind kind, ButtonSet buttons)>;

// Runs the transfers of one step of the update. work makes them and reports
// through the progress it is given; Run returns once work has ended. The
// window's runner runs work on a thread of its own while the window stays
// alive, shows the progress and lets the user stop it.
class TransferRunner {
public:
    virtual ~TransferRunner() = default;
    virtual void Run(const std::function<void(TransferProgress&)>& work) = 0;
};

// Runs work on the calling thread; nobody watches and nobody stops it.
class DirectTransferRunner : public TransferRunner {
public:
    void Run(const std::function<void(TransferProgress&)>& work) override;
};

// What the update works on: all of it belongs to the main window.
struct UpdateTarget {
    CardData& data;
    Settings& settings;
    // What the window last read from or saved to the settings file; with it,
    // the save writes only what changed since (SaveSettings). None: all.
    Settings* savedSettings = nullptr;
};

// A message the activation handler shows for a result. The no-response
// message names the cause, when it is known, on a second line.
struct UpdateMessage {
    std::string text; // Shift-JIS
    MessageKind kind = MessageKind::Info;
    ButtonSet buttons = ButtonSet::Ok;
};
std::optional<UpdateMessage> MessageForResult(UpdateResult result,
                                              FailureCause cause = FailureCause::Unknown);

// What the update asks of the version file beyond the manifest rules.
struct UpdateChecks {
    // The raw 32-byte Ed25519 public key the version file must be signed
    // with (version_file.h); empty: no signature is asked for.
    std::string publicKey;
};

// The text order of versions: bytes compared as unsigned values, a beginning
// of a text is smaller than the text. True only when strictly greater.
bool IsNewerVersion(std::string_view versionLine, std::string_view dataVer);

// The procedure. baseUrl ends with "/". Every data file is received and
// checked before the first is stored; one that is not received leaves them
// all as they were. A stopped transfer counts as declined, and so does a
// wait for another copy's store or settings save that the user stopped: the
// wait runs through transfers, never blocking the window. The four files
// are stored as one set (update_store.h): a data file or settings that may
// not be written, or cannot be, throw FileError.
// cause, when given, receives why the result is NoResponse, when that is
// known (Unknown otherwise).
UpdateResult RunOnlineUpdate(const UpdateTarget& target, const DownloadClient& client,
                             const std::string& baseUrl, const AskUser& ask,
                             TransferRunner& transfers, const UpdateChecks& checks = {},
                             FailureCause* cause = nullptr);
// The same with the transfers on the calling thread.
UpdateResult RunOnlineUpdate(const UpdateTarget& target, const DownloadClient& client,
                             const std::string& baseUrl, const AskUser& ask,
                             const UpdateChecks& checks = {}, FailureCause* cause = nullptr);

} // namespace qnd
