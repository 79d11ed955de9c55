#include <search/fold_run.h>

#include <bit>
#include <cstring>
#include <iterator>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QND_AVX2_FOLD 1
#include <immintrin.h>
#endif

namespace qnd {

#ifdef QND_AVX2_FOLD
namespace {

// The fold goes 64 bytes a step, a word of each bit map.
constexpr std::size_t kStep = kWordBits;
// Lines are copied into the copy a stretch at a time and folded right after,
// while the stretch is still in the core's cache.
constexpr std::size_t kStretch = 32 * 1024;
constexpr std::uint64_t kEvenBits = 0x5555555555555555;
constexpr char kCaseBit = 0x20; // 'a' - 'A'

// The two-byte characters the fold changes (the runs of codes for which
// UpperKatakanaCode is not the code itself), by lead byte: a second byte in
// [low, high]. A few codes inside a run stay as they are; the tables decide.
struct ChangedRun {
    unsigned char lead;
    unsigned char low;
    unsigned char high;
};
constexpr ChangedRun kChangedRuns[] = {
    {0x81, 0x54, 0x55}, // the hiragana iteration marks
    {0x82, 0x81, 0xF1}, // full-width small letters, hiragana
    {0x83, 0xBF, 0xD6}, // Greek small letters
    {0x84, 0x70, 0x91}, // Cyrillic small letters
};

using Mask = std::uint64_t;

__attribute__((target("avx2"))) inline __m256i Load(const char* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline __m256i Splat(unsigned char b)
{
    return _mm256_set1_epi8(static_cast<char>(b));
}

// 0xFF in each byte of v that lies in [low, high].
__attribute__((target("avx2"))) inline __m256i InRange(__m256i v, unsigned char low,
                                                       unsigned char high)
{
    const __m256i shifted = _mm256_sub_epi8(v, Splat(low));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, Splat(high - low)), shifted);
}

__attribute__((target("avx2"))) inline std::uint32_t Bits(__m256i v)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

// 0xFF in byte i where bit i of mask is set.
__attribute__((target("avx2"))) inline __m256i ByteMask(std::uint32_t mask)
{
    const __m256i spread = _mm256_shuffle_epi8(
        _mm256_set1_epi32(static_cast<int>(mask)),
        _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303));
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

// What one vector of 32 bytes holds, as mask bits.
struct Classes {
    std::uint32_t leads;   // bytes that may begin a two-byte character
    std::uint32_t lower;   // a-z
    std::uint32_t newline; // line ends of the copy
    std::uint32_t changed; // with the byte after it, a character the fold changes
};

// 0xFF at each byte of v that, with the byte after it, is in run.
__attribute__((target("avx2"))) inline __m256i ChangedBy(__m256i v, __m256i after,
                                                         const ChangedRun& run)
{
    return _mm256_and_si256(_mm256_cmpeq_epi8(v, Splat(run.lead)),
                            InRange(after, run.low, run.high));
}

__attribute__((target("avx2"))) inline Classes Classify(const char* at)
{
    const __m256i v = Load(at);
    const __m256i after = Load(at + 1);
    static_assert(std::size(kChangedRuns) == 4);
    const __m256i changed = _mm256_or_si256(
        _mm256_or_si256(ChangedBy(v, after, kChangedRuns[0]), ChangedBy(v, after, kChangedRuns[1])),
        _mm256_or_si256(ChangedBy(v, after, kChangedRuns[2]),
                        ChangedBy(v, after, kChangedRuns[3])));
    return {Bits(_mm256_or_si256(InRange(v, 0x81, 0x9F), InRange(v, 0xE0, 0xFC))),
            Bits(InRange(v, 'a', 'z')), Bits(_mm256_cmpeq_epi8(v, Splat('\n'))), Bits(changed)};
}

inline Mask Join(std::uint32_t low, std::uint32_t high)
{
    return Mask{low} | Mask{high} << 32;
}

// The second bytes of two-byte characters among 64 bytes whose lead-byte
// values are leads: the byte before a run of such bytes always begins a
// character (it cannot be a lead byte, so it is a character of one byte or
// the second of two), so a run's bytes take turns from its start, and the
// byte after a run of odd length is a second byte too. carry says whether
// the first byte is a second byte, and is set to whether the byte after the
// 64 is.
inline Mask SecondBytes(Mask leads, Mask& carry)
{
    leads &= ~carry;
    const Mask follows = leads << 1 | carry;
    const Mask oddStarts = leads & ~kEvenBits & ~follows;
    Mask evenRuns = 0;
    carry = __builtin_add_overflow(oddStarts, leads, &evenRuns) ? 1 : 0;
    return (kEvenBits ^ evenRuns << 1) & follows;
}

struct StepBits {
    Mask boundaries = 0;
    Mask hiragana = 0;
    Mask newlines = 0;
};

// Folds 64 bytes in place (one more byte is read after them): the letters
// upper-cased by vector, the changed two-byte characters through the tables.
// A line end is never a second byte: a lead byte before it stands alone.
__attribute__((target("avx2"))) inline StepBits FoldStep(char* bytes, Mask& carry,
                                                         const FoldTables& tables)
{
    const Classes low = Classify(bytes);
    const Classes high = Classify(bytes + 32);
    const Mask newlines = Join(low.newline, high.newline);
    const Mask seconds = SecondBytes(Join(low.leads, high.leads), carry) & ~newlines;
    const Mask starts = ~seconds;

    const Mask lower = starts & Join(low.lower, high.lower);
    if (lower != 0) {
        const __m256i caseBit = Splat(kCaseBit);
        for (std::size_t half = 0; half < 2; ++half) {
            const auto bits = static_cast<std::uint32_t>(lower >> (32 * half));
            char* at = bytes + 32 * half;
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(at),
                _mm256_sub_epi8(Load(at), _mm256_and_si256(ByteMask(bits), caseBit)));
        }
    }

    StepBits bits{starts, 0, newlines};
    // A two-byte character begins where a start is followed by a second byte.
    Mask pairs = starts & Join(low.changed, high.changed) & (seconds >> 1 | carry << 63);
    while (pairs != 0) {
        const auto at = static_cast<std::size_t>(std::countr_zero(pairs));
        pairs &= pairs - 1;
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const auto trail = static_cast<unsigned char>(bytes[at + 1]);
        if (trail == '\n')
            continue; // the lead byte stands alone at its line's end
        const FoldedPair folded = tables.pair[lead - kFirstFoldedLead][trail];
        bytes[at] = static_cast<char>(folded.code >> 8);
        bytes[at + 1] = static_cast<char>(folded.code & 0xFF);
        bits.hiragana |= Mask{folded.wasHiragana} << at;
    }
    return bits;
}

// Byte counts, a word of eight bytes at a time, each byte of the word into
// a table of its own: a byte value repeated in a row (or every other byte,
// as kana lead bytes are) does not wait on its own last increment. The
// tables are of 32 bits, to stay in the core's first cache; they go into
// the run's counts before they could overflow.
class Counter {
public:
    void Count(const char* bytes, std::size_t n)
    {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, sizeof word);
            CountWord(word);
        }
        for (; i < n; ++i)
            ++tables_[0][static_cast<unsigned char>(bytes[i])];
        counted_ += n;
        if (counted_ >= kFlushAfter)
            Flush();
    }
    void Into(ByteCounts& counts)
    {
        Flush();
        counts = totals_;
    }

private:
    static constexpr std::size_t kTables = 8;
    static constexpr std::size_t kFlushAfter = std::size_t{1} << 31;

    void CountWord(std::uint64_t word)
    {
        ++tables_[0][word & 0xFF];
        ++tables_[1][(word >> 8) & 0xFF];
        ++tables_[2][(word >> 16) & 0xFF];
        ++tables_[3][(word >> 24) & 0xFF];
        ++tables_[4][(word >> 32) & 0xFF];
        ++tables_[5][(word >> 40) & 0xFF];
        ++tables_[6][(word >> 48) & 0xFF];
        ++tables_[7][word >> 56];
    }
    void Flush()
    {
        for (auto& table : tables_) {
            for (std::size_t b = 0; b < 256; ++b)
                totals_[b] += table[b];
            table.fill(0);
        }
        counted_ = 0;
    }

    std::array<std::array<std::uint32_t, 256>, kTables> tables_{};
    ByteCounts totals_{};
    std::size_t counted_ = 0;
};

// Takes the bits of 64 positions at a time from the run's start, which need
// not be at a word's start, and writes whole words; a word the run shares
// with another goes to the output's partial words.
class BitWriter {
public:
    BitWriter(SearchCopy& copy, const LineRun& run, RunOutput& output)
        : boundaries_(copy.boundaries.Data())
        , hiragana_(copy.hiragana.Data())
        , run_(run)
        , output_(output)
        , word_(run.from / kWordBits)
        , shift_(run.from % kWordBits)
    {
    }

    void Put(const StepBits& bits)
    {
        pending_.boundaries |= bits.boundaries << shift_;
        pending_.hiragana |= bits.hiragana << shift_;
        Store();
        ++word_;
        pending_ = shift_ == 0 ? StepBits{}
                               : StepBits{bits.boundaries >> (kWordBits - shift_),
                                          bits.hiragana >> (kWordBits - shift_)};
    }

    void Finish()
    {
        if (word_ * kWordBits < run_.to)
            Store();
    }

private:
    void Store()
    {
        const std::size_t begin = word_ * kWordBits;
        if (begin < run_.from || begin + kWordBits > run_.to) {
            output_.partial.push_back({word_, pending_.boundaries, pending_.hiragana});
            return;
        }
        std::memcpy(boundaries_ + word_ * sizeof(Mask), &pending_.boundaries, sizeof(Mask));
        std::memcpy(hiragana_ + word_ * sizeof(Mask), &pending_.hiragana, sizeof(Mask));
    }

    char* boundaries_;
    char* hiragana_;
    const LineRun& run_;
    RunOutput& output_;
    std::size_t word_;
    std::size_t shift_;
    StepBits pending_;
};

// The last bytes of a run, fewer than a step and a byte, are folded in a
// buffer of their own: the bytes after them belong to the next run, which
// another thread may be writing.
__attribute__((target("avx2"))) StepBits FoldTail(char* bytes, std::size_t n, Mask& carry,
                                                  const FoldTables& tables, Counter& counter)
{
    char buffer[kStep + 32] = {};
    std::memcpy(buffer, bytes, n);
    StepBits bits = FoldStep(buffer, carry, tables);
    const Mask valid = n == kStep ? ~Mask{0} : (Mask{1} << n) - 1;
    bits.boundaries &= valid;
    bits.hiragana &= valid;
    bits.newlines &= valid;
    std::memcpy(bytes, buffer, n);
    counter.Count(bytes, n);
    return bits;
}

// Takes every '\n' of the copy for a line end. A line that holds one itself
// (the card file's never do: they are split there) makes the count of line
// ends wrong, and the run is folded again the plain way.
__attribute__((target("avx2,popcnt"))) void FoldRunAvx2(std::span<const std::string_view> lines,
                                                        const LineRun& run, SearchCopy& copy,
                                                        RunOutput& output)
{
    const FoldTables& tables = Tables();
    char* const text = copy.text.Data();
    BitWriter writer(copy, run, output);
    Counter counter;
    Mask carry = 0;
    std::size_t lineEnds = 0;
    std::size_t pos = run.from;
    std::size_t filled = run.from; // the lines are in the text up to here
    std::size_t next = run.first;
    while (pos < run.to) {
        for (; next < run.last && filled < pos + kStretch; ++next) {
            std::memcpy(text + filled, lines[next].data(), lines[next].size());
            filled += lines[next].size();
            text[filled++] = '\n';
        }
        // A step reads the byte after its 64.
        for (; pos + kStep < filled; pos += kStep) {
            const StepBits bits = FoldStep(text + pos, carry, tables);
            lineEnds += static_cast<std::size_t>(std::popcount(bits.newlines));
            writer.Put(bits);
            counter.Count(text + pos, kStep);
        }
        if (next == run.last) {
            const StepBits bits = FoldTail(text + pos, run.to - pos, carry, tables, counter);
            lineEnds += static_cast<std::size_t>(std::popcount(bits.newlines));
            writer.Put(bits);
            pos = run.to;
        }
    }
    if (lineEnds != run.last - run.first) {
        output = RunOutput{};
        FoldRunPlain(lines, run, copy, output);
        return;
    }
    writer.Finish();
    counter.Into(output.counts);
}

} // namespace

RunFold VectorRunFold()
{
    return __builtin_cpu_supports("avx2") ? FoldRunAvx2 : nullptr;
}

#else

RunFold VectorRunFold()
{
    return nullptr;
}

#endif

} // namespace qnd
