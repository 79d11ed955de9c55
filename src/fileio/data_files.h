#pragma once
// The files of the update server's folder: where each lies relative to the
// folder's address and the name it is stored under in AppDir. The update and
// qnd_publish, which lays the folder out, both go by this table.
#include <array>

namespace qnd {

// Its first line is the data version; the lines after it list the data
// files (update_manifest.h).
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

} // namespace qnd
