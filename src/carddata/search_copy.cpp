#include <carddata/search_copy.h>

#include <carddata/cp932.h>

#include <algorithm>

namespace qnd {
namespace {

constexpr unsigned char kFirstFoldedLead = 0x81; // every folded two-byte code has
constexpr unsigned char kLastFoldedLead = 0x84;  // a lead byte in this range
constexpr std::size_t kLinesBetweenCancelChecks = 256;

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
                pair[l - kFirstFoldedLead][t] = UpperKatakanaCode(static_cast<std::uint16_t>(l << 8 | t));
    }

    std::array<bool, 256> lead{};
    std::array<char, 256> single{};
    std::array<std::array<std::uint16_t, 256>, kLastFoldedLead - kFirstFoldedLead + 1> pair{};
};

// Writes the folded text byte by byte with its boundary bits and counts.
class CopyWriter {
public:
    CopyWriter(SearchCopy& copy) : copy_(copy), text_(copy.text.get()), bits_(copy.boundaries.get()) {}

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
    std::size_t Position() const { return pos_; }

private:
    void Mark() { bits_[pos_ >> 3] = static_cast<std::uint8_t>(bits_[pos_ >> 3] | 1u << (pos_ & 7)); }
    void Put(char b)
    {
        text_[pos_++] = b;
        ++copy_.counts[static_cast<unsigned char>(b)];
    }

    SearchCopy& copy_;
    char* text_;
    std::uint8_t* bits_;
    std::size_t pos_ = 0;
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
        if (b <= kLastFoldedLead)
            out.Character(tables.pair[b - kFirstFoldedLead][t]);
        else
            out.Character(static_cast<std::uint16_t>(b << 8 | t));
        j += 2;
    }
}

} // namespace

std::unique_ptr<SearchCopy> BuildSearchCopy(std::span<const std::string_view> lines,
                                            const std::atomic<bool>* cancel)
{
    std::size_t total = 0;
    for (std::string_view line : lines)
        total += line.size() + 1;

    auto copy = std::make_unique<SearchCopy>();
    copy->text = std::make_unique_for_overwrite<char[]>(total + SearchCopy::kTextPadding);
    copy->boundaries = std::make_unique<std::uint8_t[]>(total / 8 + SearchCopy::kBoundaryPadding);
    copy->starts.reserve(lines.size() + 1);

    const FoldTables tables;
    CopyWriter out(*copy);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (cancel && i % kLinesBetweenCancelChecks == 0 && cancel->load(std::memory_order_relaxed))
            return nullptr;
        copy->starts.push_back(out.Position());
        FoldLine(tables, lines[i], out);
        // Keeps most false matches from running into the next line; the
        // search checks line ends anyway, since a line may hold any byte.
        out.Character('\n');
    }
    copy->size = out.Position();
    copy->starts.push_back(copy->size);
    // The padding counts as no byte of the text.
    std::fill_n(copy->text.get() + copy->size, SearchCopy::kTextPadding, '\0');
    return copy;
}

} // namespace qnd
