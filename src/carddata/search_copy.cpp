#include <carddata/search_copy.h>

#include <text/cp932.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace qnd {
namespace {

constexpr unsigned char kFirstFoldedLead = 0x81; // every folded two-byte code has
constexpr unsigned char kLastFoldedLead = 0x84;  // a lead byte in this range
constexpr std::size_t kLinesBetweenCancelChecks = 256;
// Past a few cores the build waits on memory more than on work; and a thread
// is only worth starting for a run that takes longer than starting it.
constexpr std::size_t kMostCopyBuildWorkers = 8;
constexpr std::size_t kBytesPerWorkerAtLeast = 256 * 1024;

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
            for (unsigned t = 0; t < 256; ++t)
                pair[l - kFirstFoldedLead][t] =
                    UpperKatakanaCode(static_cast<std::uint16_t>(l << 8 | t));
    }

    std::array<bool, 256> lead{};
    std::array<char, 256> single{};
    std::array<std::array<std::uint16_t, 256>, kLastFoldedLead - kFirstFoldedLead + 1> pair{};
};

// Writes the folded text of one run of lines byte by byte, starting at its
// place in the copy, with its boundary bits and counts kept apart from any
// other run's: runs start at line starts, which need not start a byte of
// bits, so two runs may share one.
class CopyWriter {
public:
    CopyWriter(char* text, std::size_t from, std::uint8_t* bits, ByteCounts& counts)
        : text_(text)
        , bits_(bits)
        , counts_(counts)
        , bitsFrom_(from & ~std::size_t{7})
        , pos_(from)
    {
    }

    void Character(char b)
    {
        Mark();
        Put(b);
    }
    void Character(std::uint16_t code)
    {
        Mark();
        Put(static_cast<char>(code >> 8));
        Put(static_cast<char>(code & 0xFF));
    }

private:
    void Mark()
    {
        const std::size_t at = pos_ - bitsFrom_;
        bits_[at >> 3] = static_cast<std::uint8_t>(bits_[at >> 3] | 1u << (at & 7));
    }
    void Put(char b)
    {
        text_[pos_++] = b;
        ++counts_[static_cast<unsigned char>(b)];
    }

    char* text_;
    std::uint8_t* bits_;
    ByteCounts& counts_;
    std::size_t bitsFrom_;
    std::size_t pos_;
};

// A line's characters as UpperCase and ToKatakana would leave them: a lead
// byte with no byte after it stands alone and stays as it is.
void FoldLine(const FoldTables& tables, std::string_view line, CopyWriter& out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t n = line.size();
    std::size_t j = 0;
    while (j < n) {
        const unsigned char b = s[j];
        if (!tables.lead[b] || j + 1 == n) {
            out.Character(tables.single[b]);
            ++j;
            continue;
        }
        const unsigned char t = s[j + 1];
        // Picked without a branch: kana and kanji alternate too often for
        // one to be guessed.
        const unsigned folded = static_cast<unsigned>(b - kFirstFoldedLead);
        const auto same = static_cast<std::uint16_t>(b << 8 | t);
        out.Character(folded < tables.pair.size() ? tables.pair[folded][t] : same);
        j += 2;
    }
}

// Lines [first, last) of the copy, which start at byte from and end before
// byte to. The bits come out in a buffer of the run's own, whose byte 0 is
// the copy's byte from / 8; the bytes shared with the runs beside it are
// merged once every run is done.
struct Run {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t from = 0;
    std::size_t to = 0;
    std::vector<std::uint8_t> bits;
    ByteCounts counts{};
    bool cancelled = false;
    std::exception_ptr error;
};

void FoldRun(const FoldTables& tables, std::span<const std::string_view> lines,
             const std::atomic<bool>* cancel, SearchCopy& copy, Run& run)
{
    try {
        run.bits.assign((run.to - (run.from & ~std::size_t{7}) + 7) / 8, 0);
        CopyWriter out(copy.text.get(), run.from, run.bits.data(), run.counts);
        for (std::size_t i = run.first; i < run.last; ++i) {
            if (cancel && (i - run.first) % kLinesBetweenCancelChecks == 0 &&
                cancel->load(std::memory_order_relaxed)) {
                run.cancelled = true;
                return;
            }
            FoldLine(tables, lines[i], out);
            // Keeps most false matches from running into the next line; the
            // search checks line ends anyway, since a line may hold any byte.
            out.Character('\n');
        }
    } catch (...) {
        run.error = std::current_exception();
    }
}

// Splits the lines into runs of about the same number of bytes, each
// starting at a line start; no run is empty.
std::vector<Run> SplitIntoRuns(const std::vector<std::size_t>& starts, std::size_t workers)
{
    const std::size_t lineCount = starts.size() - 1;
    const std::size_t total = starts.back();
    std::vector<Run> runs;
    std::size_t first = 0;
    for (std::size_t k = 1; k <= workers && first < lineCount; ++k) {
        std::size_t last = lineCount;
        if (k < workers) {
            const std::size_t target = total / workers * k;
            last = static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), target) -
                                            starts.begin());
            last = std::clamp(last, first + 1, lineCount);
        }
        Run& run = runs.emplace_back();
        run.first = first;
        run.last = last;
        run.from = starts[first];
        run.to = starts[last];
        first = last;
    }
    return runs;
}

// Copies each run's bits into the copy: the bytes a run holds alone as they
// are, a byte two runs share as both together.
void MergeBits(const std::vector<Run>& runs, std::uint8_t* bits)
{
    for (const Run& run : runs) {
        const std::size_t at = run.from / 8;
        const std::size_t shared = run.from % 8 != 0 ? 1 : 0;
        for (std::size_t i = 0; i < shared && i < run.bits.size(); ++i)
            bits[at + i] = static_cast<std::uint8_t>(bits[at + i] | run.bits[i]);
        if (run.bits.size() > shared)
            std::copy(run.bits.begin() + static_cast<std::ptrdiff_t>(shared), run.bits.end(),
                      bits + at + shared);
    }
}

// The cores this process may run on (taskset or a container may allow fewer
// than the machine has); 0 when unknown.
std::size_t UsableCores()
{
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

} // namespace

std::size_t CopyBuildWorkers(std::size_t bytes)
{
    const std::size_t cores = std::max<std::size_t>(UsableCores(), 1);
    const std::size_t worthIt = std::max<std::size_t>(bytes / kBytesPerWorkerAtLeast, 1);
    return std::min({cores, kMostCopyBuildWorkers, worthIt});
}

std::unique_ptr<SearchCopy> BuildSearchCopy(std::span<const std::string_view> lines,
                                            const std::atomic<bool>* cancel, std::size_t workers)
{
    auto copy = std::make_unique<SearchCopy>();
    copy->starts.resize(lines.size() + 1);
    std::size_t total = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        copy->starts[i] = total;
        total += lines[i].size() + 1; // the fold keeps every character's length
    }
    copy->starts.back() = total;
    copy->size = total;
    copy->text = std::make_unique_for_overwrite<char[]>(total + SearchCopy::kTextPadding);
    copy->boundaries = std::make_unique<std::uint8_t[]>(total / 8 + SearchCopy::kBoundaryPadding);

    const FoldTables tables;
    std::vector<Run> runs =
        SplitIntoRuns(copy->starts, workers == 0 ? CopyBuildWorkers(total) : workers);
    {
        // The calling thread folds the first run itself, and any run no
        // thread could be started for.
        std::vector<std::jthread> threads;
        std::vector<Run*> here;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            Run& run = runs[k];
            if (k == 0) {
                here.push_back(&run);
                continue;
            }
            try {
                threads.emplace_back([&tables, lines, cancel, &copy, &run] {
                    FoldRun(tables, lines, cancel, *copy, run);
                });
            } catch (const std::system_error&) {
                here.push_back(&run);
            }
        }
        for (Run* run : here)
            FoldRun(tables, lines, cancel, *copy, *run);
    }
    for (const Run& run : runs)
        if (run.error)
            std::rethrow_exception(run.error);
    for (const Run& run : runs)
        if (run.cancelled)
            return nullptr;

    MergeBits(runs, copy->boundaries.get());
    for (const Run& run : runs)
        for (std::size_t b = 0; b < 256; ++b)
            copy->counts[b] += run.counts[b];
    // The padding counts as no byte of the text.
    std::fill_n(copy->text.get() + copy->size, SearchCopy::kTextPadding, '\0');
    return copy;
}

} // namespace qnd
