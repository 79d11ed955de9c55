// The two line rules side by side: the same bytes, split by each.
#include <text/line_splitting.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qnd {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

Lines ProfileLines(std::string_view text)
{
    Lines lines;
    for (const LineSpan& span : SplitProfileLines(text)) {
        EXPECT_LE(span.begin, span.end);
        EXPECT_LE(span.end, span.next);
        lines.emplace_back(text.substr(span.begin, span.end - span.begin));
    }
    return lines;
}

TEST(LineRules, AgreeOnLineEndsAndDifferOnNul)
{
    struct Case {
        std::string bytes;
        Lines cardFile;
        Lines profile;
    };
    const Case cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {"a\n\rb\r\n", {"a", "", "b"}, {"a", "", "b"}},
        {"\r\n", {""}, {""}},
        {"", {}, {}},
        {"k=a\0b\nx=1"s, {"k=a"}, {"k=a\0b"s, "x=1"}},
        {"\0a\n"s, {}, {"\0a"s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const LineViews views = SplitCardFileLines(c.bytes);
        EXPECT_EQ(Lines(views.begin(), views.end()), c.cardFile);
        EXPECT_EQ(ProfileLines(c.bytes), c.profile);
    }
    // The profile rule keeps where each line end runs, so a line can be
    // replaced or a line put after it.
    const std::vector<LineSpan> spans = SplitProfileLines("ab\r\ncd\ref");
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].next, 4u);
    EXPECT_EQ(spans[1].next, 7u);
    EXPECT_EQ(spans[2].next, 9u);
}

// The card-file rule written out byte by byte, for texts long enough that
// line ends fall at every place of the splitter's vector steps.
Lines CardFileLinesByteByByte(std::string_view bytes)
{
    Lines lines;
    std::string line;
    bool open = false; // a line has begun since the last line end
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            line += c;
            open = true;
            continue;
        }
        lines.push_back(line);
        line.clear();
        open = false;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    if (open)
        lines.push_back(line);
    return lines;
}

TEST(LineRules, CardFileRuleOnLongTexts)
{
    // The pieces one after another, last first, so that no piece may count
    // on an earlier one being done.
    const PartRunner inTurn = [](std::size_t parts, const std::function<void(std::size_t)>& part) {
        for (std::size_t k = parts; k > 0; --k)
            part(k - 1);
    };
    std::mt19937 rng(16);
    const char alphabet[] = {'a', '\r', '\n', '#', '\0', '\x82'};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(rng() % 100, 'x');
        // Mostly no NUL, so that most texts are split to their end.
        const std::size_t kinds = round % 4 == 0 ? 6 : 4;
        for (char& c : bytes)
            c = rng() % 3 == 0 ? alphabet[rng() % kinds] : 'x';
        const Lines expected = CardFileLinesByteByByte(bytes);
        const LineViews views = SplitCardFileLines(bytes);
        ASSERT_EQ(Lines(views.begin(), views.end()), expected) << testing::PrintToString(bytes);
        // In pieces, which begin wherever a line does: after CR LF, a lone
        // CR or LF, at a NUL, or past the end for more pieces than lines.
        for (std::size_t pieces : {2, 3, 8}) {
            LineViews inPieces{"left over"};
            SplitCardFileLines(bytes, inPieces, &inTurn, pieces);
            ASSERT_EQ(Lines(inPieces.begin(), inPieces.end()), expected)
                << pieces << " pieces of " << testing::PrintToString(bytes);
        }
        // The split that drops comment and blank lines as it goes keeps
        // exactly the lines the whole split has that are neither.
        Lines kept = expected;
        std::erase_if(kept, [](const std::string& line) { return line.empty() || line[0] == '#'; });
        for (std::size_t pieces : {1, 2, 3, 8}) {
            LineViews filtered;
            SplitCardFileLines(bytes, filtered, &inTurn, pieces, LineFilter::NoCommentOrBlank);
            ASSERT_EQ(Lines(filtered.begin(), filtered.end()), kept)
                << pieces << " pieces of " << testing::PrintToString(bytes) << ", filtered";
        }
    }
}

} // namespace
} // namespace qnd
