#include <carddata/card_numbers.h>

#include <carddata/cardrecord.h>
#include <carddata/worker_pool.h>
#include <text/commatext.h>
#include <text/whole_numbers.h>

#include <algorithm>

namespace qnd {
namespace {

constexpr std::size_t kStatFields[kCardStatCount] = {kFieldHP, kFieldAP, kFieldTP, kFieldMV};

// The panel shows a No of "0" as "---".
constexpr std::string_view kUnnumbered = "0";

// Lines read by one part of the pool's job: enough that handing a part to a
// thread pays.
constexpr std::size_t kLinesPerPart = 64 * 1024;

} // namespace

std::size_t FieldOfStat(CardStat stat)
{
    return kStatFields[static_cast<std::size_t>(stat)];
}

std::optional<std::uint64_t> ShownNumber(std::string_view line, std::size_t field)
{
    return ParseShownNumber(FieldBytes(line, field));
}

std::optional<std::uint64_t> CardNumberOf(std::string_view line)
{
    const std::string_view no = FieldBytes(line, kFieldNo);
    return no == kUnnumbered ? std::nullopt : ParseShownNumber(no);
}

void CardStats::Build(const LineList& lines, WorkerPool* pool)
{
    if (built_)
        return;
    codes_.resize(lines.Count());
    const auto read = [&](std::size_t part) {
        const std::size_t first = part * kLinesPerPart;
        const std::size_t last = std::min(lines.Count(), first + kLinesPerPart);
        for (std::size_t card = first; card < last; ++card) {
            const std::string_view line = lines.Get(card);
            for (std::size_t s = 0; s < kCardStatCount; ++s) {
                const std::optional<std::uint64_t> value = ShownNumber(line, kStatFields[s]);
                codes_[card][s] = !value                   ? kNone
                                  : *value <= kLargestKept ? static_cast<std::uint8_t>(*value)
                                                           : kLarger;
            }
        }
    };
    const std::size_t parts = (lines.Count() + kLinesPerPart - 1) / kLinesPerPart;
    if (pool != nullptr && parts > 1)
        pool->Run(parts, read);
    else
        for (std::size_t part = 0; part < parts; ++part)
            read(part);
    built_ = true;
}

} // namespace qnd
