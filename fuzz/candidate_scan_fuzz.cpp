// The vector scanners against the plain one and against the definition of a
// candidate: the input's first byte gives the needle's length, the second
// the two filter positions; the rest is the needle and then the text, split
// at '|' into lines for the folded copy, which must come out the same
// folded in one run or in several. Every candidate from every start is
// compared, so that matches fall at every place of a vector step.
#include <search/candidate_scan.h>
#include <search/search_copy.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsCandidate(const qnd::SearchCopy& copy, const qnd::Needle& needle, std::size_t q)
{
    return copy.Text()[q + needle.first] == needle.bytes[needle.first] &&
           copy.Text()[q + needle.second] == needle.bytes[needle.second] && copy.BeginsCharacter(q);
}

// Every candidate of [from, to), batch by batch, checking the contract of
// each batch: in order, inside [from, resume), resume moving on.
std::vector<std::size_t> AllCandidates(qnd::CandidateFinder find, const qnd::SearchCopy& copy,
                                       const qnd::Needle& needle, std::size_t from, std::size_t to)
{
    std::vector<std::size_t> found;
    std::size_t batch[qnd::kCandidateRoom];
    while (from < to) {
        std::size_t resume = 0;
        const std::size_t count = find(copy, needle, from, to, batch, resume);
        Check(count <= qnd::kCandidateRoom && resume > from && resume <= to);
        for (std::size_t i = 0; i < count; ++i) {
            Check(batch[i] >= from && batch[i] < resume &&
                  (found.empty() || batch[i] > found.back()));
            found.push_back(batch[i]);
        }
        from = resume;
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t needleLength = std::min<std::size_t>(data[0] % 8 + 1, input.size());
    const std::string_view needleBytes = input.substr(0, needleLength);
    const std::string_view text = input.substr(needleLength);

    std::vector<std::string_view> lines;
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t bar = text.find('|', from);
        if (bar == std::string_view::npos)
            bar = text.size();
        lines.push_back(text.substr(from, bar - from));
        from = bar + 1;
    }
    const auto copy = qnd::BuildSearchCopy(lines, 1, qnd::FoldPath::Plain);
    Check(copy != nullptr);
    // Folded by every path, in one run or in three, the copy is the same,
    // bits and counts and all, '\n' bytes inside lines included.
    for (qnd::FoldPath path : qnd::AvailableFoldPaths())
        for (std::size_t runs : {1, 3}) {
            const auto other = qnd::BuildSearchCopy(lines, runs, path);
            Check(other->Size() == copy->Size() &&
                  std::memcmp(other->Text(), copy->Text(), copy->Size()) == 0 &&
                  std::memcmp(other->Boundaries(), copy->Boundaries(), copy->BitBytes()) == 0 &&
                  std::memcmp(other->FromHiragana(), copy->FromHiragana(), copy->BitBytes()) == 0 &&
                  other->counts == copy->counts);
        }
    if (copy->Size() < needleLength)
        return 0;
    const std::size_t to = copy->Size() - needleLength + 1;

    // The rarest two bytes, as the search picks them, and two given ones.
    qnd::Needle given{needleBytes, (data[1] & 7u) % needleLength,
                      (data[1] >> 3 & 7u) % needleLength};
    if (given.first > given.second)
        std::swap(given.first, given.second);
    for (const qnd::Needle& needle : {qnd::MakeNeedle(needleBytes, copy->counts), given}) {
        Check(needle.first <= needle.second && needle.second < needleLength);
        std::vector<std::size_t> expected;
        for (std::size_t q = 0; q < to; ++q)
            if (IsCandidate(*copy, needle, q))
                expected.push_back(q);
        for (qnd::Scanner scanner : qnd::AvailableScanners()) {
            const qnd::CandidateFinder find = qnd::FinderFor(scanner);
            Check(AllCandidates(find, *copy, needle, 0, to) == expected);
            // A start inside a vector step and an end short of the text.
            const std::size_t from = to / 3, end = to - to / 4;
            std::vector<std::size_t> part;
            for (std::size_t q : expected)
                if (q >= from && q < end)
                    part.push_back(q);
            Check(AllCandidates(find, *copy, needle, from, end) == part);
        }
    }
    return 0;
}
