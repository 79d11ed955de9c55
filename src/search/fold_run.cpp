#include <search/fold_run.h>

#include <text/cp932.h>

#include <bit>
#include <cstring>

namespace qnd {

static_assert(std::endian::native == std::endian::little);

FoldTables::FoldTables()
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

const FoldTables& Tables()
{
    static const FoldTables tables;
    return tables;
}

// Everything the loop changes lives in locals, so that the stores into the
// text, which may alias anything, do not send it back to memory each byte;
// the counts go to four tables in turn, so that a byte repeated every other
// character (the lead byte of kana) does not wait on its own last increment.
void FoldRunPlain(std::span<const std::string_view> lines, const LineRun& run, SearchCopy& copy,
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

} // namespace qnd
