#include <search/candidate_scan.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define QND_X86_SCANNERS 1
#include <immintrin.h>
#endif

namespace qnd {
namespace {

std::size_t FindPlain(const SearchCopy& copy, const Needle& needle, std::size_t from,
                      std::size_t to, std::size_t* out, std::size_t& resume)
{
    const char* text = copy.Text();
    const char firstByte = needle.bytes[needle.first];
    const char secondByte = needle.bytes[needle.second];
    std::size_t count = 0;
    std::size_t q = from;
    while (q < to && count < kCandidateRoom) {
        const void* hit = std::memchr(text + q + needle.first, firstByte, to - q);
        if (hit == nullptr)
            break;
        q = static_cast<std::size_t>(static_cast<const char*>(hit) - text) - needle.first;
        if (text[q + needle.second] == secondByte && copy.BeginsCharacter(q))
            out[count++] = q;
        ++q;
    }
    resume = count == kCandidateRoom ? q : to;
    return count;
}

#ifdef QND_X86_SCANNERS

// Positions a vector scanner tests in one go; it returns after the first go
// with candidates.
constexpr std::size_t kGo = 64;
static_assert(kCandidateRoom >= kGo);

// The boundary bits of the 32 positions from pos, lowest bit first, as the
// vector compares' masks have them (x86 is little-endian).
inline std::uint32_t BoundaryBits(const std::uint8_t* bits, std::size_t pos)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bits + (pos >> 3), sizeof word);
    return static_cast<std::uint32_t>(word >> (pos & 7));
}

// Writes the positions of a go's mask bits, dropping those at or past to.
inline std::size_t WriteGo(std::uint64_t mask, std::size_t p, std::size_t to, std::size_t* out)
{
    if (to - p < kGo)
        mask &= (std::uint64_t{1} << (to - p)) - 1;
    std::size_t count = 0;
    while (mask != 0) {
        out[count++] = p + static_cast<std::size_t>(std::countr_zero(mask));
        mask &= mask - 1;
    }
    return count;
}

// The vector scanners read up to kGo - 1 positions past to, which the
// copy's padding allows.
static_assert(SearchCopy::kTextPadding >= kGo);

inline std::uint32_t Sse2Step(const SearchCopy& copy, const char* first, const char* second,
                              __m128i firstByte, __m128i secondByte, std::size_t p)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + p));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(
               _mm_and_si128(_mm_cmpeq_epi8(a, firstByte), _mm_cmpeq_epi8(b, secondByte)))) &
           BoundaryBits(copy.Boundaries(), p);
}

std::size_t FindSse2(const SearchCopy& copy, const Needle& needle, std::size_t from, std::size_t to,
                     std::size_t* out, std::size_t& resume)
{
    const char* first = copy.Text() + needle.first;
    const char* second = copy.Text() + needle.second;
    const __m128i firstByte = _mm_set1_epi8(needle.bytes[needle.first]);
    const __m128i secondByte = _mm_set1_epi8(needle.bytes[needle.second]);
    std::size_t count = 0;
    std::size_t p = from;
    for (; p < to && count == 0; p += kGo) {
        const std::uint64_t mask =
            std::uint64_t{Sse2Step(copy, first, second, firstByte, secondByte, p)} |
            std::uint64_t{Sse2Step(copy, first, second, firstByte, secondByte, p + 16)} << 16 |
            std::uint64_t{Sse2Step(copy, first, second, firstByte, secondByte, p + 32)} << 32 |
            std::uint64_t{Sse2Step(copy, first, second, firstByte, secondByte, p + 48)} << 48;
        if (mask != 0)
            count += WriteGo(mask, p, to, out + count);
    }
    resume = std::min(p, to);
    return count;
}

// 0xFF in each byte of the 32 positions from p where both filter bytes
// stand, the boundary bits not yet asked.
template <bool kTwoBytes>
__attribute__((target("avx2"))) inline __m256i Avx2Equal(const char* first, const char* second,
                                                         __m256i firstByte, __m256i secondByte,
                                                         std::size_t p)
{
    const __m256i equal = _mm256_cmpeq_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + p)), firstByte);
    if constexpr (!kTwoBytes)
        return equal;
    return _mm256_and_si256(
        equal, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + p)),
                                 secondByte));
}

// The candidates among the 32 positions from p, as mask bits. A one-byte
// filter (both positions the same) loads and compares once.
template <bool kTwoBytes>
__attribute__((target("avx2"))) inline std::uint32_t
Avx2Step(const SearchCopy& copy, const char* first, const char* second, __m256i firstByte,
         __m256i secondByte, std::size_t p)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(
               Avx2Equal<kTwoBytes>(first, second, firstByte, secondByte, p))) &
           BoundaryBits(copy.Boundaries(), p);
}

// Positions a quick look passes over at once when none of them holds both
// filter bytes: most of the text of a rare keyword is such stretches, and
// they cost no boundary bits and no mask.
constexpr std::size_t kSkim = 4 * 32;

// True when no position of the kSkim from p holds both filter bytes.
template <bool kTwoBytes>
__attribute__((target("avx2"))) inline bool NoneInSkim(const char* first, const char* second,
                                                       __m256i firstByte, __m256i secondByte,
                                                       std::size_t p)
{
    const __m256i any = _mm256_or_si256(
        _mm256_or_si256(Avx2Equal<kTwoBytes>(first, second, firstByte, secondByte, p),
                        Avx2Equal<kTwoBytes>(first, second, firstByte, secondByte, p + 32)),
        _mm256_or_si256(Avx2Equal<kTwoBytes>(first, second, firstByte, secondByte, p + 64),
                        Avx2Equal<kTwoBytes>(first, second, firstByte, secondByte, p + 96)));
    return _mm256_testz_si256(any, any) != 0;
}

template <bool kTwoBytes>
__attribute__((target("avx2"))) std::size_t FindAvx2(const SearchCopy& copy, const Needle& needle,
                                                     std::size_t from, std::size_t to,
                                                     std::size_t* out, std::size_t& resume)
{
    const char* first = copy.Text() + needle.first;
    const char* second = copy.Text() + needle.second;
    const __m256i firstByte = _mm256_set1_epi8(needle.bytes[needle.first]);
    const __m256i secondByte = _mm256_set1_epi8(needle.bytes[needle.second]);
    std::size_t count = 0;
    std::size_t p = from;
    for (; p < to && count == 0; p += kGo) {
        const std::uint64_t mask =
            std::uint64_t{Avx2Step<kTwoBytes>(copy, first, second, firstByte, secondByte, p)} |
            std::uint64_t{Avx2Step<kTwoBytes>(copy, first, second, firstByte, secondByte, p + 32)}
                << 32;
        if (mask != 0) {
            count += WriteGo(mask, p, to, out + count);
            continue;
        }
        // A go without candidates: the stretches after it that hold no
        // filter bytes at all are passed over by the quick look, which a
        // keyword that stands in most lines never pays for. The look reads
        // only positions before to.
        while (p + kGo + kSkim <= to &&
               NoneInSkim<kTwoBytes>(first, second, firstByte, secondByte, p + kGo))
            p += kSkim;
    }
    resume = std::min(p, to);
    return count;
}

std::size_t FindAvx2Any(const SearchCopy& copy, const Needle& needle, std::size_t from,
                        std::size_t to, std::size_t* out, std::size_t& resume)
{
    return needle.first == needle.second ? FindAvx2<false>(copy, needle, from, to, out, resume)
                                         : FindAvx2<true>(copy, needle, from, to, out, resume);
}

bool HasAvx2()
{
    return __builtin_cpu_supports("avx2");
}

#endif

} // namespace

Needle MakeNeedle(std::string_view bytes, const ByteCounts& counts)
{
    const auto count = [&](std::size_t i) { return counts[static_cast<unsigned char>(bytes[i])]; };
    Needle needle{bytes, 0, 0};
    std::size_t rarest = 0;
    for (std::size_t i = 1; i < bytes.size(); ++i)
        if (count(i) < count(rarest))
            rarest = i;
    std::size_t next = rarest == 0 ? bytes.size() - 1 : 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (i != rarest && count(i) < count(next))
            next = i;
    needle.first = std::min(rarest, next);
    needle.second = std::max(rarest, next);
    return needle;
}

std::vector<Scanner> AvailableScanners()
{
    std::vector<Scanner> scanners{Scanner::Plain};
#ifdef QND_X86_SCANNERS
    scanners.push_back(Scanner::Sse2);
    if (HasAvx2())
        scanners.push_back(Scanner::Avx2);
#endif
    return scanners;
}

CandidateFinder FinderFor(Scanner scanner)
{
#ifdef QND_X86_SCANNERS
    switch (scanner) {
    case Scanner::Plain:
        return FindPlain;
    case Scanner::Sse2:
        return FindSse2;
    case Scanner::Avx2:
        return HasAvx2() ? FindAvx2Any : FindPlain;
    case Scanner::Fastest:
        return HasAvx2() ? FindAvx2Any : FindSse2;
    }
#endif
    (void)scanner;
    return FindPlain;
}

} // namespace qnd
