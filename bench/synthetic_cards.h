#pragma once
// A generator of realistic card lists for measurements: Shift-JIS lines of
// 17 to 22 comma-separated fields mixing kana, kanji and ASCII, about 179
// bytes a line (a card file of 1,000,000 cards is 172 MiB with its CR LF
// line ends); field 5 of every card is a set mark in katakana. The same seed
// gives the same list.

#include <text/linelist.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qnd::bench {

LineList MakeSyntheticCards(std::size_t count, std::uint32_t seed = 20261222);

// Folders under one temporary folder, one for each card count, each holding
// a card file of that many synthetic cards (none for 0); made when first
// asked for and removed with the object.
class SyntheticCardFolders {
public:
    explicit SyntheticCardFolders(const char* prefix);
    ~SyntheticCardFolders();
    SyntheticCardFolders(const SyntheticCardFolders&) = delete;
    SyntheticCardFolders& operator=(const SyntheticCardFolders&) = delete;

    // The folder, with a trailing '/'. made tells whether this call made it.
    std::string Dir(std::size_t count, bool* made = nullptr);
    std::string CardFile(std::size_t count);

private:
    std::filesystem::path root_;
};

} // namespace qnd::bench
