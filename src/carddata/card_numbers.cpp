/*
 * Gives every card's stats a one-byte code and settles comparisons from these codes, going back to
 * the card's line only when a code cannot decide. Build cuts bucket starts from sampled values,
 * codes every card against them, and then notes which buckets hold a single value. MakeTest places
 * the compared number in the same buckets, so it needs a finished Build. Holds passes to
 * HoldsInBucket just the cards whose code equals the number's.
 */
#include <carddata/card_numbers.h>

#include <carddata/cardrecord.h>
#include <search/worker_pool.h>
#include <text/commatext.h>
#include <text/whole_numbers.h>

#include <algorithm>

namespace qnd {
namespace {

// The stats' fields lie side by side, in CardStat's order.
constexpr std::size_t kFirstStatField = kFieldHP;
// StatsOf takes the fields in one run from the first, and FieldOfStat adds the enum value to it,
// so a field out of this order would be read as another stat.
static_assert(kFieldAP == kFirstStatField + 1 && kFieldTP == kFirstStatField + 2 &&
              kFieldMV == kFirstStatField + 3);

// The panel shows a No of "0" as "---".
constexpr std::string_view kUnnumbered = "0";

// Lines read by one part of the pool's job: enough that handing a part to a
// thread pays (about a millisecond).
constexpr std::size_t kLinesPerPart = 8 * 1024;

using StatValues = std::array<std::optional<std::uint64_t>, kCardStatCount>;

StatValues StatsOf(std::string_view line)
{
    std::string_view fields[kCardStatCount];
    FieldBytes(line, kFirstStatField, fields);
    StatValues values;
    for (std::size_t s = 0; s < kCardStatCount; ++s)
        values[s] = ParseShownNumber(fields[s]);
    return values;
}

// Bucket starts for a stat whose sample holds values: every value its own
// start while they are few, otherwise starts at even steps through them.
std::vector<std::uint64_t> CutBuckets(std::vector<std::uint64_t> values, std::size_t buckets)
{
    // The neighbour count below, std::unique and the binary search in BucketOf all need ascending
    // values.
    std::sort(values.begin(), values.end());
    std::size_t distinct = values.empty() ? 0 : 1;
    for (std::size_t i = 1; i < values.size(); ++i)
        distinct += values[i] != values[i - 1];
    // The start at 0 gives every value a bucket, even when the sample is empty, and keeps the
    // subtraction in BucketOf from going below zero.
    std::vector<std::uint64_t> starts{0};
    // The 0 takes one place, hence "less than": 253 distinct values and the 0 make 254 starts, so
    // codes end at 253 and never meet kNone.
    if (distinct < buckets) {
        starts.insert(starts.end(), values.begin(), values.end());
    } else {
        // With 1000 sorted values and 254 buckets, the starts are taken at positions 3, 7, 11 and
        // so on up to 996. A frequent value can be picked several times; the erase below leaves it
        // one start.
        for (std::size_t k = 1; k < buckets; ++k)
            starts.push_back(values[k * values.size() / buckets]);
    }
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

std::uint8_t BucketOf(const std::vector<std::uint64_t>& starts, std::uint64_t value)
{
    // With starts 0, 10 and 20, the value 9 gives 0, 10 gives 1, and 25 gives 2.
    return static_cast<std::uint8_t>(std::upper_bound(starts.begin(), starts.end(), value) -
                                     starts.begin() - 1);
}

// What one part of the cards put in each bucket: nothing, one value, or more.
struct Seen {
    enum class State : std::uint8_t { Nothing, One, More };
    State state = State::Nothing;
    std::uint64_t value = 0;

    void Add(std::uint64_t v)
    {
        if (state == State::Nothing)
            *this = {State::One, v};
        else if (state == State::One && value != v)
            state = State::More;
    }
    // Merging goes through the value, so two parts that both saw only 30 stay at One, while 30 and
    // 31 become More.
    void Add(const Seen& other)
    {
        if (other.state == State::More)
            state = State::More;
        else if (other.state == State::One)
            Add(other.value);
    }
};

} // namespace

std::size_t FieldOfStat(CardStat stat)
{
    return kFirstStatField + static_cast<std::size_t>(stat);
}

std::optional<std::uint64_t> NumberInField(std::string_view line, std::size_t field)
{
    return ParseShownNumber(FieldBytes(line, field));
}

std::optional<std::uint64_t> CardNumberOf(std::string_view line)
{
    const std::string_view no = FieldBytes(line, kFieldNo);
    return no == kUnnumbered ? std::nullopt : ParseShownNumber(no);
}

void CardStats::Build(const LineList& lines, WorkerPool* pool, std::size_t sampleCards)
{
    if (built_)
        return;
    const std::size_t count = lines.Count();
    // The inner max keeps clamp's upper bound at 1 or more for an empty list; the loop's test of
    // count then keeps it from reading a line.
    const std::size_t samples =
        std::clamp<std::size_t>(sampleCards, 1, std::max<std::size_t>(count, 1));
    std::array<std::vector<std::uint64_t>, kCardStatCount> sampled;
    for (std::size_t i = 0; i < samples && count > 0; ++i) {
        // Spreads the sample evenly: 4 samples of 10 cards read cards 0, 2, 5 and 7.
        const StatValues values = StatsOf(lines.Get(i * count / samples));
        for (std::size_t s = 0; s < kCardStatCount; ++s)
            if (values[s])
                sampled[s].push_back(*values[s]);
    }
    for (std::size_t s = 0; s < kCardStatCount; ++s)
        buckets_[s].starts = CutBuckets(std::move(sampled[s]), kBuckets);

    // Sized before the parts run, because each part writes straight into its own cards' places.
    codes_.resize(count);
    const std::size_t parts = (count + kLinesPerPart - 1) / kLinesPerPart;
    using PartSeen = std::array<std::array<Seen, kBuckets>, kCardStatCount>;
    std::vector<PartSeen> seen(parts);
    // A part writes only its own cards' codes and its own entry of seen, and merely reads the
    // starts, so parts can run at the same time without a lock.
    const auto read = [&](std::size_t part) {
        const std::size_t last = std::min(count, (part + 1) * kLinesPerPart);
        for (std::size_t card = part * kLinesPerPart; card < last; ++card) {
            const StatValues values = StatsOf(lines.Get(card));
            for (std::size_t s = 0; s < kCardStatCount; ++s) {
                if (!values[s]) {
                    codes_[card][s] = kNone;
                    continue;
                }
                const std::uint8_t bucket = BucketOf(buckets_[s].starts, *values[s]);
                codes_[card][s] = bucket;
                seen[part][s][bucket].Add(*values[s]);
            }
        }
    };
    if (pool != nullptr && parts > 1)
        pool->Run(parts, read);
    else
        for (std::size_t part = 0; part < parts; ++part)
            read(part);

    for (std::size_t s = 0; s < kCardStatCount; ++s)
        for (std::size_t b = 0; b < kBuckets; ++b) {
            Seen all;
            for (const PartSeen& part : seen)
                all.Add(part[s][b]);
            // Assigned for every bucket, empty ones included, so that no value from an earlier
            // list survives a rebuild.
            buckets_[s].only[b] =
                all.state == Seen::State::One ? std::optional(all.value) : std::nullopt;
        }
    // Set last: if an allocation throws on the way, the stats still count as not built and the
    // next call starts over.
    built_ = true;
}

CardStats::Test CardStats::MakeTest(CardStat stat, Comparison comparison,
                                    std::uint64_t number) const
{
    const auto s = static_cast<std::size_t>(stat);
    // Codes order as the values do because both sides use the same starts. A Test therefore
    // belongs to the Build it was made after and must be made anew after another.
    return {s, comparison, number, BucketOf(buckets_[s].starts, number)};
}

bool CardStats::HoldsInBucket(const LineList& lines, std::size_t card, const Test& test) const
{
    // The card must already be known to lie in the test's bucket. If that bucket holds only 25, a
    // test for less than 27 is answered from 25 without touching the line.
    const std::optional<std::uint64_t>& only = buckets_[test.stat].only[test.bucket];
    const std::optional<std::uint64_t> value =
        only ? only : NumberInField(lines.Get(card), kFirstStatField + test.stat);
    return value && Compare(*value, test.comparison, test.number);
}

} // namespace qnd
