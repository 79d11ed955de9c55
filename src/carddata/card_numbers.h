#pragma once
// The numbers a query compares, read from the card lines as the card panel
// shows them: the card's number (field No) and its HP, AP, TP and MV. A field
// shows a number when it is a whole number of ASCII or full-width digits and
// nothing else; "-", an empty field or "12?" shows none. A No of "0" is shown
// as "---", so it is no number either.
//
// The four stats of every card are kept a byte each, read once per card list
// on the first query that compares them: 4 bytes a card. A byte names the
// bucket of values the stat falls in, out of up to 254 buckets per stat cut
// at the values of a sample of the cards; a comparison is decided by the
// bucket alone unless the number compared with falls in the same bucket and
// that bucket holds more than one value, and only then is the line read.

#include <carddata/card_query.h>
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
std::optional<std::uint64_t> NumberInField(std::string_view line, std::size_t field);
// The card's number, or none (a No of "0", shown as "---").
std::optional<std::uint64_t> CardNumberOf(std::string_view line);

class CardStats {
public:
    // Cards whose stats set the buckets: enough that a bucket of a stat of
    // many values holds about one card in 254.
    static constexpr std::size_t kSampleCards = 64 * 1024;

    // Reads the stats of every line, on pool's threads when there is a pool,
    // unless they are read already; the buckets are cut at the values of up
    // to sampleCards cards spread over the list. lines must stay as they are
    // until Invalidate.
    void Build(const LineList& lines, WorkerPool* pool = nullptr,
               std::size_t sampleCards = kSampleCards);
    // Forgets the stats, keeping their memory for the next list.
    void Invalidate() { built_ = false; }
    bool Built() const { return built_; }

    // A comparison of one stat with one number, made ready for Holds.
    struct Test {
        std::size_t stat = 0;
        Comparison comparison = Comparison::Equal;
        std::uint64_t number = 0;
        std::uint8_t bucket = 0; // the bucket the number falls in
    };
    Test MakeTest(CardStat stat, Comparison comparison, std::uint64_t number) const;

    // True when card shows the stat and it compares with the number as the
    // test asks. Built() must hold, for these lines.
    bool Holds(const LineList& lines, std::size_t card, const Test& test) const
    {
        const std::uint8_t code = codes_[card][test.stat];
        if (code == kNone)
            return false;
        if (code != test.bucket) {
            const bool less = code < test.bucket; // than the number
            switch (test.comparison) {
            case Comparison::Equal:
                return false;
            case Comparison::Less:
            case Comparison::LessOrEqual:
                return less;
            case Comparison::Greater:
            case Comparison::GreaterOrEqual:
                return !less;
            }
        }
        return HoldsInBucket(lines, card, test);
    }

private:
    static constexpr std::size_t kBuckets = 254;
    static constexpr std::uint8_t kNone = 255;

    // The values of one stat: bucket b holds [starts[b], starts[b + 1]),
    // the last one everything from its start; starts[0] is 0.
    struct Buckets {
        std::vector<std::uint64_t> starts;
        // The one value each bucket holds in the cards, where it holds one.
        std::array<std::optional<std::uint64_t>, kBuckets> only{};
    };

    bool HoldsInBucket(const LineList& lines, std::size_t card, const Test& test) const;

    std::vector<std::array<std::uint8_t, kCardStatCount>> codes_;
    std::array<Buckets, kCardStatCount> buckets_;
    bool built_ = false;
};

} // namespace qnd
