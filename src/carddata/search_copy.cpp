#include <carddata/search_copy.h>

#include <carddata/worker_pool.h>
#include <text/cp932.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace qnd {
namespace {

constexpr unsigned char kFirstFoldedLead = 0x81; // every folded two-byte code has
constexpr unsigned char kLastFoldedLead = 0x84;  // a lead byte in this range
// A run is only worth a thread of its own when folding it takes longer than
// waking one.
constexpr std::size_t kBytesPerRunAtLeast = 256 * 1024;

// A folded two-byte character: its code, and whether it was hiragana.
struct FoldedPair {
    std::uint16_t code;
    bool wasHiragana;
};

// The fold as tables, so that the build costs a look-up per character rather
// than a walk over the mapping runs.
struct FoldTables {
    FoldTables()
    {
        for (unsigned b = 0; b < 256; ++b) {
            lead[b] = IsLeadByte(static_cast<unsigned char>(b));
            single[b] = static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
        }
        for (unsigned l = kFirstFoldedLead; l <= kLastFoldedLead; ++l)
            for (unsigned t = 0; t < 256; ++t) {
                const auto code = static_cast<std::uint16_t>(l << 8 | t);
                const std::uint16_t folded = UpperKatakanaCode(code);
                // Upper-casing never makes katakana: a changed code that is
                // katakana now was hiragana.
                pair[l - kFirstFoldedLead][t] = {folded,
                                                 folded != code && IsKatakanaFoldTarget(folded)};
            }
    }

    std::array<bool, 256> lead{};
    std::array<char, 256> single{};
    std::array<std::array<FoldedPair, 256>, kLastFoldedLead - kFirstFoldedLead + 1> pair{};
};

const FoldTables& Tables()
{
    static const FoldTables tables; // built once, read by every thread
    return tables;
}

// The bit maps are written a 64-bit word at a time, as the vector scanners
// read them: bit pos % 64 of word pos / 64, which on a little-endian machine
// is bit pos % 8 of byte pos / 8.
static_assert(std::endian::native == std::endian::little);
constexpr std::size_t kWordBits = 64;

// One word of each bit map that a run does not fill alone: its first when
// the run does not start at a multiple of 64, its last when it does not end
// at one. Such words are put together once every run is done.
struct PartialWord {
    std::size_t index = 0;
    std::uint64_t boundaries = 0;
    std::uint64_t hiragana = 0;
};

struct RunOutput {
    ByteCounts counts{};
    std::vector<PartialWord> partial;
};

// Folds one run of lines into its place in the copy: each character as
// UpperCase and ToKatakana would leave it (a lead byte with no byte after it
// stands alone and stays as it is), each line followed by '\n'. Everything
// the loop changes lives in locals, so that the stores into the text, which
// may alias anything, do not send it back to memory each byte; the counts
// go to four tables in turn, so that a byte repeated every other character
// (the lead byte of kana) does not wait on its own last increment.
void FoldRun(std::span<const std::string_view> lines, const LineRun& run, SearchCopy& copy,
             RunOutput& output)
{
    const FoldTables& tables = Tables();
    char* const text = copy.text.Data();
    char* const boundaryWords = copy.boundaries.Data();
    char* const hiraganaWords = copy.hiragana.Data();
    std::array<std::array<std::size_t, 256>, 4> counts{};
    std::size_t pos = run.from;
    std::size_t characters = 0;
    std::uint64_t boundaries = 0;
    std::uint64_t hiragana = 0;

    const auto storeWord = [&](std::size_t index) {
        if (index == run.from / kWordBits && run.from % kWordBits != 0) {
            output.partial.push_back({index, boundaries, hiragana});
        } else {
            std::memcpy(boundaryWords + index * sizeof boundaries, &boundaries, sizeof boundaries);
            std::memcpy(hiraganaWords + index * sizeof hiragana, &hiragana, sizeof hiragana);
        }
        boundaries = 0;
        hiragana = 0;
    };
    // A character of length bytes begins at pos.
    const auto advance = [&](std::size_t length, std::uint64_t wasHiragana) {
        const std::size_t bit = pos % kWordBits;
        boundaries |= std::uint64_t{1} << bit;
        hiragana |= wasHiragana << bit;
        pos += length;
        ++characters;
        if (bit + length >= kWordBits)
            storeWord((pos - length) / kWordBits);
    };
    const auto single = [&](unsigned char b) {
        const char c = tables.single[b];
        text[pos] = c;
        ++counts[characters & 3][static_cast<unsigned char>(c)];
        advance(1, 0);
    };

    for (std::size_t i = run.first; i < run.last; ++i) {
        const auto* s = reinterpret_cast<const unsigned char*>(lines[i].data());
        const std::size_t n = lines[i].size();
        std::size_t j = 0;
        while (j < n) {
            const unsigned char b = s[j];
            if (!tables.lead[b] || j + 1 == n) {
                single(b);
                ++j;
                continue;
            }
            const unsigned char t = s[j + 1];
            // Picked without a branch: kana and kanji alternate too often for
            // one to be guessed.
            const unsigned row = static_cast<unsigned>(b - kFirstFoldedLead);
            const FoldedPair same{static_cast<std::uint16_t>(b << 8 | t), false};
            const FoldedPair folded = row < tables.pair.size() ? tables.pair[row][t] : same;
            const auto lead = static_cast<unsigned char>(folded.code >> 8);
            const auto trail = static_cast<unsigned char>(folded.code & 0xFF);
            text[pos] = static_cast<char>(lead);
            text[pos + 1] = static_cast<char>(trail);
            auto& table = counts[characters & 3];
            ++table[lead];
            ++table[trail];
            advance(2, folded.wasHiragana ? 1 : 0);
            j += 2;
        }
        // Keeps most false matches from running into the next line; the
        // search checks line ends anyway, since a line may hold any byte.
        single('\n');
    }
    if (pos % kWordBits != 0)
        output.partial.push_back({pos / kWordBits, boundaries, hiragana});
    for (std::size_t b = 0; b < 256; ++b)
        output.counts[b] = counts[0][b] + counts[1][b] + counts[2][b] + counts[3][b];
}

void LayOut(std::span<const std::string_view> lines, SearchCopy& copy)
{
    copy.starts.resize(lines.size() + 1);
    std::size_t total = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        copy.starts[i] = total;
        total += lines[i].size() + 1; // the fold keeps every character's length
    }
    copy.starts.back() = total;
    copy.size = total;
    copy.text.Reserve(total + SearchCopy::kTextPadding);
    copy.boundaries.Reserve(copy.BitBytes());
    copy.hiragana.Reserve(copy.BitBytes());
}

// The words of bits two runs share get both runs' bits; the padding gets none.
void PutTogether(const std::vector<RunOutput>& outputs, SearchCopy& copy)
{
    char* const boundaries = copy.boundaries.Data();
    char* const hiragana = copy.hiragana.Data();
    const std::size_t full = copy.size / 8;
    std::memset(boundaries + full, 0, copy.BitBytes() - full);
    std::memset(hiragana + full, 0, copy.BitBytes() - full);
    const auto at = [](char* words, std::size_t index) { return words + index * 8; };
    for (const RunOutput& output : outputs)
        for (const PartialWord& part : output.partial) {
            std::memset(at(boundaries, part.index), 0, 8);
            std::memset(at(hiragana, part.index), 0, 8);
        }
    for (const RunOutput& output : outputs)
        for (const PartialWord& part : output.partial) {
            std::uint64_t word = 0;
            std::memcpy(&word, at(boundaries, part.index), 8);
            word |= part.boundaries;
            std::memcpy(at(boundaries, part.index), &word, 8);
            std::memcpy(&word, at(hiragana, part.index), 8);
            word |= part.hiragana;
            std::memcpy(at(hiragana, part.index), &word, 8);
        }
    copy.counts = {};
    for (const RunOutput& output : outputs)
        for (std::size_t b = 0; b < 256; ++b)
            copy.counts[b] += output.counts[b];
    // The padding counts as no byte of the text.
    std::memset(copy.text.Data() + copy.size, 0, SearchCopy::kTextPadding);
}

} // namespace

std::size_t FoldRuns(std::size_t bytes, std::size_t threads)
{
    return std::clamp<std::size_t>(bytes / kBytesPerRunAtLeast, 1,
                                   std::max<std::size_t>(threads, 1));
}

std::vector<LineRun> SplitIntoRuns(const std::vector<std::size_t>& starts, std::size_t count)
{
    const std::size_t lineCount = starts.size() - 1;
    const std::size_t total = starts.back();
    std::vector<LineRun> runs;
    std::size_t first = 0;
    for (std::size_t k = 1; k <= count && first < lineCount; ++k) {
        std::size_t last = lineCount;
        if (k < count) {
            const std::size_t target = total / count * k;
            last = static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), target) -
                                            starts.begin());
            last = std::clamp(last, first + 1, lineCount);
        }
        runs.push_back({first, last, starts[first], starts[last]});
        first = last;
    }
    return runs;
}

void FoldIntoSearchCopy(std::span<const std::string_view> lines, SearchCopy& copy, WorkerPool* pool,
                        std::size_t runs)
{
    LayOut(lines, copy);
    const std::size_t threads = pool != nullptr ? pool->Threads() : 1;
    const std::vector<LineRun> split =
        SplitIntoRuns(copy.starts, runs != 0 ? runs : FoldRuns(copy.size, threads));
    std::vector<RunOutput> outputs(split.size());
    const auto fold = [&](std::size_t k) { FoldRun(lines, split[k], copy, outputs[k]); };
    if (pool != nullptr)
        pool->Run(split.size(), fold);
    else
        for (std::size_t k = 0; k < split.size(); ++k)
            fold(k);
    PutTogether(outputs, copy);
}

std::unique_ptr<SearchCopy> BuildSearchCopy(std::span<const std::string_view> lines,
                                            std::size_t runs)
{
    auto copy = std::make_unique<SearchCopy>();
    FoldIntoSearchCopy(lines, *copy, nullptr, std::max<std::size_t>(runs, 1));
    return copy;
}

} // namespace qnd
