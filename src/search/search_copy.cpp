/*
 * Folds card lines into one SearchCopy, in runs of whole lines that may go to several threads.
 * FoldIntoSearchCopy first has LayOut fix every line's offset and size the buffers, so that the
 * runs can be folded in any order. Where runs meet inside an 8-byte word of the bit maps, the bits
 * come back in each run's RunOutput, and PutTogether merges them on the calling thread once all
 * runs are done.
 */
#include <search/search_copy.h>

#include <search/fold_run.h>
#include <search/worker_pool.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qnd {
namespace {

// A run is only worth a thread of its own when folding it takes longer than
// waking one.
constexpr std::size_t kBytesPerRunAtLeast = 256 * 1024;

// Vector and Fastest choose alike: the vector fold where there is one, else the plain one.
RunFold FoldFor(FoldPath path)
{
    const RunFold vector = VectorRunFold();
    return path != FoldPath::Plain && vector != nullptr ? vector : FoldRunPlain;
}

void LayOut(std::span<const std::string_view> lines, SearchCopy& copy)
{
    std::size_t total = 0;
    for (std::string_view line : lines)
        total += line.size() + 1; // the fold keeps every character's length
    // Checked before the copy is touched; past this point every offset fits the 32 bits of starts.
    if (total > kLargestCopy)
        throw std::length_error("the lines are too large for a search copy");
    copy.starts.resize(lines.size() + 1);
    total = 0;
    // Each line takes its bytes plus one for the line end: lines of 2, 0 and 3 bytes start at 0, 3
    // and 4, and the closing entry is 8.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        copy.starts[i] = static_cast<std::uint32_t>(total);
        total += lines[i].size() + 1;
    }
    copy.starts.back() = static_cast<std::uint32_t>(total);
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
    // Clearing from byte size / 8 also wipes a last byte that is only partly text, so its bits
    // must come back from a partial word below.
    const std::size_t full = copy.size / 8;
    std::memset(boundaries + full, 0, copy.BitBytes() - full);
    std::memset(hiragana + full, 0, copy.BitBytes() - full);
    const auto at = [](char* words, std::size_t index) { return words + index * 8; };
    for (const RunOutput& output : outputs)
        for (const PartialWord& part : output.partial) {
            std::memset(at(boundaries, part.index), 0, 8);
            std::memset(at(hiragana, part.index), 0, 8);
        }
    // A second pass, since two runs may name the same word: clearing it here would lose the bits
    // the earlier run put there.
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

// Never more runs than threads: 1 MiB on 8 threads gives 4 runs, 100 KiB gives 1. Threads 0 counts
// as 1, since std::clamp needs ordered bounds.
std::size_t FoldRuns(std::size_t bytes, std::size_t threads)
{
    return std::clamp<std::size_t>(bytes / kBytesPerRunAtLeast, 1,
                                   std::max<std::size_t>(threads, 1));
}

std::vector<LineRun> SplitIntoRuns(const LineStarts& starts, std::size_t count)
{
    const std::size_t lineCount = starts.size() - 1;
    const std::size_t total = starts.back();
    std::vector<LineRun> runs;
    std::size_t first = 0;
    for (std::size_t k = 1; k <= count && first < lineCount; ++k) {
        std::size_t last = lineCount;
        if (k < count) {
            // The run ends at the first line start at or past its share, but takes at least one
            // line. With starts 0, 10, 20, 100 and count 2 the target is 50, so the first run
            // takes all three lines and there is no second.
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

std::vector<FoldPath> AvailableFoldPaths()
{
    // Fastest is not listed, as FoldFor turns it into one of these.
    std::vector<FoldPath> paths{FoldPath::Plain};
    if (VectorRunFold() != nullptr)
        paths.push_back(FoldPath::Vector);
    return paths;
}

void FoldIntoSearchCopy(std::span<const std::string_view> lines, SearchCopy& copy, WorkerPool* pool,
                        std::size_t runs, FoldPath path)
{
    LayOut(lines, copy);
    const std::size_t threads = pool != nullptr ? pool->Threads() : 1;
    const std::vector<LineRun> split =
        SplitIntoRuns(copy.starts, runs != 0 ? runs : FoldRuns(copy.size, threads));
    std::vector<RunOutput> outputs(split.size());
    const RunFold foldRun = FoldFor(path);
    const auto fold = [&](std::size_t k) { foldRun(lines, split[k], copy, outputs[k]); };
    if (pool != nullptr)
        pool->Run(split.size(), fold);
    else
        for (std::size_t k = 0; k < split.size(); ++k)
            fold(k);
    PutTogether(outputs, copy);
}

std::unique_ptr<SearchCopy> BuildSearchCopy(std::span<const std::string_view> lines,
                                            std::size_t runs, FoldPath path)
{
    auto copy = std::make_unique<SearchCopy>();
    FoldIntoSearchCopy(lines, *copy, nullptr, std::max<std::size_t>(runs, 1), path);
    return copy;
}

} // namespace qnd
