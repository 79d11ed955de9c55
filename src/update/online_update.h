#pragma once
// The online update: compare the server's data version with the recorded
// one, ask the user, store the four data files in AppDir, record the version
// and reload the card lists. Runs at most once per run, from the main
// window's activation handler, which shows the message of the result.
#include <carddata/carddata.h>
#include <settings/settings.h>
#include <update/download_client.h>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

// Result codes of RunOnlineUpdate.
inline constexpr int kUpdateUpToDate = 0;
inline constexpr int kUpdateDone = 1;
inline constexpr int kUpdateDeclined = 2;
inline constexpr int kUpdateNoConnection = 3;
inline constexpr int kUpdateNoResponse = 4;

// Button sets of the message dialog: bit 3 shows Cancel.
inline constexpr unsigned kButtonsOk = 4;
inline constexpr unsigned kButtonsOkCancel = 12;
// Message kinds, passed through to the dialog.
inline constexpr int kMessageFailure = 1;
inline constexpr int kMessageInfo = 2;

inline constexpr const char* kVersionFilePath = "qnd/newest.dat";

struct UpdateFile {
    const char* serverPath; // relative to the base URL
    const char* storedName; // in AppDir
};
// Fetched and stored in this order.
inline constexpr std::array<UpdateFile, 4> kUpdateDataFiles{{
    {"qnd/cardlist_off.csv", "cardlist_off.csv"},
    {"qnd/ex_list.csv", "ex_list.csv"},
    {"qnd/revlist.csv", "revlist.csv"},
    {"qnd/card_history.txt", "card_history.txt"},
}};

// Shows a Shift-JIS message in the message dialog and returns 1 for OK,
// 2 for anything else.
using AskUser = std::function<int(std::string_view message, int kind, unsigned buttons)>;

// What the update works on: all of it belongs to the main window.
struct UpdateTarget {
    CardData& data;
    Settings& settings;
    bool& updating; // true exactly while RunOnlineUpdate runs
};

// A message the activation handler shows for a result code.
struct UpdateMessage {
    std::string_view text; // Shift-JIS
    int kind = 0;
    unsigned buttons = 0;
};
std::optional<UpdateMessage> MessageForResult(int code);

// The text order of versions: bytes compared as unsigned values, a beginning
// of a text is smaller than the text. True only when strictly greater.
bool IsNewerVersion(std::string_view versionLine, std::string_view dataVer);

// The procedure. baseUrl ends with "/". A data file that cannot be stored, or
// settings that cannot be saved, throw FileError after updating is cleared.
int RunOnlineUpdate(const UpdateTarget& target, const DownloadClient& client,
                    const std::string& baseUrl, const AskUser& ask);

} // namespace qnd
