#include <carddata/candidate_scan.h>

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

std::size_t FindPlain(const SearchCopy& copy, const Needle& needle, std::size_t from, std::size_t to)
{
    const char* text = copy.Text();
    const char firstByte = needle.bytes[needle.first];
    const char secondByte = needle.bytes[needle.second];
    std::size_t q = from;
    while (q < to) {
        const void* hit = std::memchr(text + q + needle.first, firstByte, to - q);
        if (hit == nullptr)
            return to;
        q = static_cast<std::size_t>(static_cast<const char*>(hit) - text) - needle.first;
        if (text[q + needle.second] == secondByte && copy.BeginsCharacter(q))
            return q;
        ++q;
    }
    return to;
}

#ifdef QND_X86_SCANNERS

// The boundary bits of the 32 positions from pos, lowest bit first, as the
// vector compares' masks have them (x86 is little-endian).
inline std::uint32_t BoundaryBits(const std::uint8_t* bits, std::size_t pos)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bits + (pos >> 3), sizeof word);
    return static_cast<std::uint32_t>(word >> (pos & 7));
}

// The lowest candidate of a step's mask, or to; a mask bit past to is no
// candidate.
inline std::size_t Lowest(std::size_t step, std::uint32_t mask, std::size_t to)
{
    const std::size_t q = step + static_cast<std::size_t>(std::countr_zero(mask));
    return q < to ? q : to;
}

std::size_t FindSse2(const SearchCopy& copy, const Needle& needle, std::size_t from, std::size_t to)
{
    const char* first = copy.Text() + needle.first;
    const char* second = copy.Text() + needle.second;
    const __m128i firstByte = _mm_set1_epi8(needle.bytes[needle.first]);
    const __m128i secondByte = _mm_set1_epi8(needle.bytes[needle.second]);
    for (std::size_t p = from; p < to; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + p));
        auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstByte), _mm_cmpeq_epi8(b, secondByte))));
        if (mask == 0)
            continue;
        mask &= BoundaryBits(copy.Boundaries(), p) & 0xFFFF;
        if (mask != 0)
            return Lowest(p, mask, to);
    }
    return to;
}

__attribute__((target("avx2"))) std::size_t FindAvx2(const SearchCopy& copy, const Needle& needle,
                                                     std::size_t from, std::size_t to)
{
    const char* first = copy.Text() + needle.first;
    const char* second = copy.Text() + needle.second;
    const __m256i firstByte = _mm256_set1_epi8(needle.bytes[needle.first]);
    const __m256i secondByte = _mm256_set1_epi8(needle.bytes[needle.second]);
    for (std::size_t p = from; p < to; p += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + p));
        auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, firstByte), _mm256_cmpeq_epi8(b, secondByte))));
        if (mask == 0)
            continue;
        mask &= BoundaryBits(copy.Boundaries(), p);
        if (mask != 0)
            return Lowest(p, mask, to);
    }
    return to;
}

bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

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
    case Scanner::Plain: return FindPlain;
    case Scanner::Sse2: return FindSse2;
    case Scanner::Avx2: return HasAvx2() ? FindAvx2 : FindPlain;
    case Scanner::Fastest: return HasAvx2() ? FindAvx2 : FindSse2;
    }
#endif
    (void)scanner;
    return FindPlain;
}

} // namespace qnd
