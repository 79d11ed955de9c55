#pragma once
// The numbers a query compares, read from the card lines as the card panel
// shows them: the card's number (field No) and its HP, AP, TP and MV. A field
// shows a number when it is a whole number of ASCII or full-width digits and
// nothing else; "-", an empty field or "12?" shows none. A No of "0" is shown
// as "---", so it is no number either.
//
// The four stats of every card are kept a byte each, read once per card list
// on the first query that compares them: 4 bytes a card. A value too large
// for its byte is read from the line again when it is asked for.

#include <text/linelist.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qnd {

class WorkerPool;

enum class CardStat : std::uint8_t { HP, AP, TP, MV };
inline constexpr std::size_t kCardStatCount = 4;

// The field of a card line that holds each stat.
std::size_t FieldOfStat(CardStat stat);

// The number a card line shows in field, or none.
std::optional<std::uint64_t> ShownNumber(std::string_view line, std::size_t field);
// The card's number, or none (a No of "0", shown as "---").
std::optional<std::uint64_t> CardNumberOf(std::string_view line);

class CardStats {
public:
    // Reads the stats of every line, on pool's threads when there is a pool,
    // unless they are read already. lines must stay as they are until
    // Invalidate.
    void Build(const LineList& lines, WorkerPool* pool = nullptr);
    // Forgets the stats, keeping their memory for the next list.
    void Invalidate() { built_ = false; }
    bool Built() const { return built_; }

    // The stat card shows, or none. Built() must hold, for these lines.
    std::optional<std::uint64_t> Value(const LineList& lines, std::size_t card, CardStat stat) const
    {
        const std::uint8_t code = codes_[card][static_cast<std::size_t>(stat)];
        if (code <= kLargestKept)
            return code;
        if (code == kNone)
            return std::nullopt;
        return ShownNumber(lines.Get(card), FieldOfStat(stat));
    }

private:
    // A byte holds the value itself up to kLargestKept, or one of two marks.
    static constexpr std::uint8_t kLargestKept = 253;
    static constexpr std::uint8_t kLarger = 254; // read from the line
    static constexpr std::uint8_t kNone = 255;

    std::vector<std::array<std::uint8_t, kCardStatCount>> codes_;
    bool built_ = false;
};

} // namespace qnd
