// Keyword search: the containment rule and the index that makes it fast,
// over all lines and over parts of them.
#include <carddata/carddata.h>
#include <search/search.h>
#include <search/search_copy.h>
#include <search/worker_pool.h>
#include <text/cp932.h>

#include <gtest/gtest.h>
#include <support/test_support.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qnd {
namespace {

using test::Sjis;

struct ContainsCase {
    const char* name;
    std::string text;
    std::string part;
    bool expected;
};

TEST(ContainsIgnoringCase, CaseTable)
{
    const std::vector<ContainsCase> cases = {
        {"empty part never matches", "abc", "", false},
        {"empty text never matches", "", "a", false},
        {"ASCII folds both ways", "Blade", "bLADE", true},
        {"not contained", "Blade", "blades", false},
        // ア is 0x83 0x41: its second byte is the letter A.
        {"letter inside a katakana never matches", Sjis("ア"), "a", false},
        {"letter after a katakana matches", Sjis("アa"), "A", true},
        // ソ is 0x83 0x5C: its second byte is a backslash.
        {"backslash inside ソ never matches", Sjis("ソ"), "\\", false},
        {"real backslash after ソ matches", Sjis("ソ") + "\\", "\\", true},
        // ャ is 0x83 0x61: upper-casing must not turn its 0x61 into 'A'.
        {"trail byte is not upper-cased", Sjis("ャ"), Sjis("ャ"), true},
        {"trail byte never matches a capital", Sjis("ャ"), "A", false},
        {"full-width letters fold", Sjis("ａｂ"), Sjis("ＡＢ"), true},
        {"Greek letters fold", Sjis("αβ"), Sjis("ΑΒ"), true},
        {"Cyrillic letters fold", Sjis("ёя"), Sjis("ЁЯ"), true},
        // 0x82 0x60 (Ａ) found at the second byte of 0x81 0x82 would be a false hit.
        {"occurrence at a second byte is skipped, later one found",
         std::string("\x81\x82\x60", 3) + Sjis("Ａ"), Sjis("Ａ"), true},
        {"only occurrence at a second byte", std::string("\x81\x82\x60", 3), Sjis("Ａ"), false},
        {"spans a comma between fields", "1,Blade,x", "e,X", true},
        {"blank in keyword must occur", "red dragon", "d d", true},
        {"blank in keyword not present", "red,dragon", "d d", false},
        {"hiragana is not folded by this test", Sjis("カタナ"), Sjis("かたな"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsIgnoringCase(c.text, c.part), c.expected) << c.name;
}

LineList MakeLines(const std::vector<std::string>& lines)
{
    LineList list;
    for (const auto& line : lines)
        list.Add(line);
    return list;
}

std::vector<std::string> Search(LineSearcher& index, const LineList& lines,
                                const std::string& keyword, WorkerPool* pool = nullptr,
                                std::size_t runs = 0)
{
    LineList results;
    index.Search(lines, keyword, results, pool, runs);
    return results.Lines();
}

TEST(LineSearcher, KanaKeywordsAndOrder)
{
    const std::string kataLine = "1," + Sjis("カタナ") + ",x";
    const std::string hiraLine = "2," + Sjis("かたな") + ",x";
    const std::string mixedLine = "3," + Sjis("カたな") + ",x"; // neither form as a whole
    const std::string otherLine = "4,blade,x";
    const LineList lines = MakeLines({kataLine, hiraLine, mixedLine, otherLine, kataLine});
    LineSearcher index;

    EXPECT_EQ(Search(index, lines, Sjis("かたな")),
              (std::vector<std::string>{kataLine, hiraLine, kataLine}))
        << "hiragana finds both forms, a mix of the two is no match, duplicates stay";
    EXPECT_EQ(Search(index, lines, Sjis("カタナ")), (std::vector<std::string>{kataLine, kataLine}))
        << "a katakana keyword does not find hiragana text";
    EXPECT_EQ(Search(index, lines, "BLADE"), (std::vector<std::string>{otherLine}));
    EXPECT_TRUE(Search(index, lines, "").empty()) << "empty keyword finds nothing";
    EXPECT_TRUE(Search(index, lines, "x\n4").empty()) << "a match never spans two lines";
    EXPECT_TRUE(Search(index, lines, "x4").empty());

    // A keyword ending in a lone lead byte matches the first byte of a text
    // character; folding that character to katakana must not lose the match.
    const LineList kana = MakeLines({Sjis("かか"), Sjis("カカ")});
    LineSearcher kanaIndex;
    EXPECT_EQ(Search(kanaIndex, kana, Sjis("か") + "\x82"),
              (std::vector<std::string>{Sjis("かか")}));
}

TEST(LineSearcher, RenewedWhenTheCardListChanges)
{
    const test::TempDir temp("qnd_search_");
    const std::string dir = temp.Path().string() + "/";
    CardData data(dir);
    const std::string path = dir + "search_cards.csv";
    {
        LineList file = MakeLines({"1,alpha", "2,beta"});
        file.SaveToFile(path);
    }
    ASSERT_TRUE(data.LoadCardList(path, false));
    data.SearchCards("alpha");
    EXPECT_EQ(data.ResultList().Lines(), (std::vector<std::string>{"1,alpha"}));
    {
        LineList file = MakeLines({"3,alphabet"});
        file.SaveToFile(path);
    }
    ASSERT_TRUE(data.LoadCardList(path, false));
    EXPECT_EQ(data.ResultList().Count(), 1u) << "a reload leaves the last results alone";
    data.SearchCards("alpha");
    EXPECT_EQ(data.ResultList().Lines(), (std::vector<std::string>{"3,alphabet"}));

    // Revisions change lines while the copy of the loaded ones may still be
    // in the making: the search must see the revised lines.
    {
        LineList file = MakeLines({"1,0,0,x,Blade,y", "2,0,0,x,Storm,y"});
        file.SaveToFile(path);
        LineList revisions = MakeLines({"1,Storm,5,revised"});
        revisions.SaveToFile(dir + kRevisionFileName);
    }
    ASSERT_TRUE(data.LoadCardList(path, true));
    data.SearchCards("REVISED");
    EXPECT_EQ(data.ResultList().Lines(), (std::vector<std::string>{"2,0,0,x,Storm,revised"}));
    data.SearchCards(",y");
    EXPECT_EQ(data.ResultList().Lines(), (std::vector<std::string>{"1,0,0,x,Blade,y"}));
}

// Pieces that stress the boundary rule and the folds: kana whose second
// bytes are ASCII letters or a backslash, letters of every folding script,
// runs of lead-range bytes, and a lead byte at the very end of a line.
const std::vector<std::string>& Pieces()
{
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> p;
        for (const char* s : {"ア", "ソ", "ャ", "あ", "そ", "ゃ", "ゝ", "ヽ", "ａ", "Ａ", "α", "Α",
                              "ё", "Ё", "剣", "表", "能", "　", "ー"})
            p.push_back(Sjis(s));
        for (const char* s : {"a", "A", "\\", "@", "b", ",", "\"", " ", "1"})
            p.push_back(s);
        // Lone lead bytes, including those of hiragana and katakana, whose
        // fold changes them.
        for (const char* s : {"\x81", "\x82", "\x83", "\x9F"})
            p.push_back(s);
        return p;
    }();
    return pieces;
}

std::string RandomText(std::mt19937& rng, std::size_t maxPieces)
{
    std::uniform_int_distribution<std::size_t> count(1, maxPieces);
    std::uniform_int_distribution<std::size_t> pick(0, Pieces().size() - 1);
    std::string text;
    for (std::size_t n = count(rng); n > 0; --n)
        text += Pieces()[pick(rng)];
    return text;
}

std::vector<std::string> ByTheRule(const std::vector<std::string>& lines,
                                   const std::string& keyword)
{
    std::vector<std::string> expected;
    for (const auto& line : lines)
        if (ContainsIgnoringCase(line, keyword) || ContainsIgnoringCase(line, ToKatakana(keyword)))
            expected.push_back(line);
    return expected;
}

std::string ScannerName(Scanner scanner)
{
    switch (scanner) {
    case Scanner::Plain:
        return "plain";
    case Scanner::Sse2:
        return "sse2";
    case Scanner::Avx2:
        return "avx2";
    case Scanner::Fastest:
        return "fastest";
    }
    return "?";
}

// The parts of the lines a search that combines keywords asks for: a random
// range, and a random choice of lines with neighbours and gaps.
void ExpectPartsByTheRule(const LineSearcher& index, const LineList& lines,
                          const std::vector<std::string>& raw, const std::string& keyword,
                          std::mt19937& rng)
{
    const std::string katakana = ToKatakana(keyword);
    const std::size_t first = rng() % (raw.size() + 1);
    const std::size_t last = first + rng() % (raw.size() - first + 1);
    std::vector<std::size_t> among;
    std::vector<std::size_t> inRange;
    std::vector<std::size_t> inAmong;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const bool held =
            ContainsIgnoringCase(raw[i], keyword) || ContainsIgnoringCase(raw[i], katakana);
        const bool chosen = rng() % 2 == 0;
        if (chosen)
            among.push_back(i);
        if (held && i >= first && i < last)
            inRange.push_back(i);
        if (held && chosen)
            inAmong.push_back(i);
    }
    std::vector<std::size_t> hits;
    index.FindLines(lines, keyword, first, last, hits);
    EXPECT_EQ(hits, inRange) << ToUtf8(keyword) << " lines " << first << " to " << last;
    hits.clear();
    index.FindAmong(lines, keyword, among, hits);
    EXPECT_EQ(hits, inAmong) << ToUtf8(keyword);
}

// The index must give exactly what testing each line by the rule gives, with
// every scanner this machine runs, split into 1, 2, 3 and 8 runs on a pool
// (runs of uneven length, ending anywhere in a vector step). Lines run from a
// few bytes to past two vector widths, so that matches fall at every place of
// a vector step, across step ends and at the very end of the copy; half the
// lists come from one loaded block, as the card file does.
TEST(LineSearcher, AgreesWithTheLineByLineRule)
{
    WorkerPool pool(4);
    for (Scanner scanner : AvailableScanners()) {
        std::mt19937 rng(932);
        for (int round = 0; round < 300; ++round) {
            const std::size_t maxPieces = round % 3 == 0 ? 10 : 50;
            std::vector<std::string> raw;
            std::string bytes;
            for (int i = 0; i < 12; ++i) {
                std::string line = RandomText(rng, maxPieces);
                std::erase(line, '\n'); // a loaded block splits there
                raw.push_back(line);
                bytes += line + "\r\n";
            }
            LineList lines;
            if (round % 2 == 0)
                lines = MakeLines(raw);
            else
                lines.LoadFromBytes(bytes);
            LineSearcher index(scanner);
            for (int k = 0; k < 10; ++k) {
                const std::string keyword = RandomText(rng, k < 5 ? 2 : 4);
                const std::vector<std::string> expected = ByTheRule(raw, keyword);
                for (std::size_t runs : {1, 2, 3, 8})
                    ASSERT_EQ(Search(index, lines, keyword, &pool, runs), expected)
                        << ScannerName(scanner) << " round " << round << " keyword "
                        << ToUtf8(keyword) << " runs " << runs;
                ExpectPartsByTheRule(index, lines, raw, keyword, rng);
            }
        }
    }
}

// Enough hits for the results to be filled on the pool's threads, each run
// writing its own stretch; searches of fewer and then more hits again reuse
// the results' room, and none may leave a line of an earlier one behind.
TEST(LineSearcher, ManyHitsComeInOrderWhateverTheRuns)
{
    std::vector<std::string> raw;
    for (int i = 0; i < 150000; ++i)
        raw.push_back(std::to_string(i) + (i % 3 == 0 ? Sjis(",かたな") : ",blade") +
                      (i % 1000 == 1 ? "quartz" : ""));
    const LineList lines = MakeLines(raw);
    WorkerPool pool(4);
    LineSearcher index;
    for (std::size_t runs : {0, 1, 7, 64})
        for (const std::string& keyword :
             {std::string("blade"), std::string("quartz"), Sjis("カタナ"), std::string(",")})
            ASSERT_EQ(Search(index, lines, keyword, &pool, runs), ByTheRule(raw, keyword))
                << keyword << ", runs " << runs;
}

std::string FoldPathName(FoldPath path)
{
    return path == FoldPath::Plain ? "plain" : path == FoldPath::Vector ? "vector" : "fastest";
}

// The lines, empty to about a vector step long, hold the characters the fold
// changes, lone lead bytes at line ends and second bytes that look like
// letters or lead bytes (RandomText's pieces), so that every kind falls at
// every place of a step and across steps.
void ExpectFoldOfEveryLine(FoldPath path)
{
    SCOPED_TRACE(FoldPathName(path));
    std::mt19937 rng(20261223);
    std::vector<std::string_view> views;
    std::vector<std::string> raw;
    for (int i = 0; i < 200; ++i)
        raw.push_back(i % 17 == 0 ? std::string() : RandomText(rng, 30));
    // A line of the list may hold a '\n' of its own, even as a second byte.
    raw[100] += "\x82\nb\n";
    views.assign(raw.begin(), raw.end());
    const auto copy = BuildSearchCopy(views, 1, path);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->LineCount(), raw.size());
    std::string expected;
    std::vector<bool> boundaries;
    std::vector<bool> hiragana;
    for (const auto& line : raw) {
        const std::string folded = UpperCase(ToKatakana(line));
        const std::string upper = UpperCase(line);
        expected += folded + "\n";
        for (std::size_t at = 0; at < folded.size(); ++at) {
            boundaries.push_back(IsCharBoundary(folded, at));
            hiragana.push_back(boundaries.back() && CharLength(folded, at) == 2 &&
                               upper.compare(at, 2, folded, at, 2) != 0);
        }
        boundaries.push_back(true);
        hiragana.push_back(false);
    }
    ASSERT_EQ(std::string_view(copy->Text(), copy->Size()), expected);
    for (std::size_t at = 0; at < expected.size(); ++at) {
        ASSERT_EQ(copy->BeginsCharacter(at), boundaries[at]) << "at " << at;
        ASSERT_EQ(copy->WasHiragana(at), hiragana[at]) << "at " << at;
    }
    ByteCounts counts{};
    for (unsigned char b : expected)
        ++counts[b];
    EXPECT_EQ(copy->counts, counts);
}

// The folded copy holds every line as UpperCase(ToKatakana(line)) followed by
// '\n', its boundary bits agree with IsCharBoundary, its hiragana bits mark
// exactly the characters ToKatakana changed, and the counts are the copy's
// own, whichever way the lines are folded.
TEST(SearchCopy, IsTheFoldOfEveryLine)
{
    for (FoldPath path : AvailableFoldPaths())
        ExpectFoldOfEveryLine(path);
}

std::vector<std::pair<FoldPath, std::size_t>> PathsAndRuns()
{
    std::vector<std::pair<FoldPath, std::size_t>> cases;
    for (FoldPath path : AvailableFoldPaths())
        for (std::size_t runs : {1, 2, 3, 5, 8, 100})
            if (path != FoldPath::Plain || runs != 1)
                cases.emplace_back(path, runs);
    return cases;
}

std::vector<std::uint8_t> BitBytes(const std::uint8_t* bits, const SearchCopy& copy)
{
    return {bits, bits + copy.BitBytes()};
}

// Folded in several runs on a pool, and into the buffers of a larger copy
// made before, by either path, the copy is the one the plain path makes in a
// single run, byte for byte, bits and padding included. Runs start at line
// starts, so two or more of them share a byte of bits whenever a run does not
// start at a multiple of 8: the lists below give runs of every length around
// that, down to runs of a single empty line, and more runs than lines; the
// last is longer than the stretch the vector path copies and folds at once.
TEST(SearchCopy, SameWhateverTheRuns)
{
    struct ListCase {
        std::size_t lines;
        std::size_t maxPieces; // 0: every line empty
    };
    const ListCase cases[] = {{1, 5},  {2, 1},  {3, 0},    {9, 0},     {17, 2},
                              {40, 3}, {64, 1}, {300, 30}, {2000, 12}, {3000, 40}};
    WorkerPool pool(4);
    // Reused from list to list: what an earlier, larger list left in the
    // buffers must not show through.
    SearchCopy reused;
    {
        std::mt19937 rng(1);
        std::vector<std::string> big;
        for (int i = 0; i < 3000; ++i)
            big.push_back(Sjis("あ") + RandomText(rng, 40));
        const std::vector<std::string_view> views(big.begin(), big.end());
        FoldIntoSearchCopy(views, reused, &pool);
    }
    std::mt19937 rng(8);
    for (const ListCase& list : cases) {
        std::vector<std::string> raw;
        for (std::size_t i = 0; i < list.lines; ++i)
            raw.push_back(list.maxPieces == 0 || rng() % 9 == 0 ? std::string()
                                                                : RandomText(rng, list.maxPieces));
        const std::vector<std::string_view> views(raw.begin(), raw.end());
        const auto one = BuildSearchCopy(views, 1, FoldPath::Plain);
        for (const auto& [path, runs] : PathsAndRuns()) {
            FoldIntoSearchCopy(views, reused, &pool, runs, path);
            const std::string where = std::to_string(list.lines) + " lines, " +
                                      std::to_string(runs) + " runs, " + FoldPathName(path);
            ASSERT_EQ(reused.Size(), one->Size()) << where;
            EXPECT_EQ(std::string_view(reused.Text(), reused.Size() + SearchCopy::kTextPadding),
                      std::string_view(one->Text(), one->Size() + SearchCopy::kTextPadding))
                << where;
            EXPECT_EQ(BitBytes(reused.Boundaries(), reused), BitBytes(one->Boundaries(), *one))
                << where;
            EXPECT_EQ(BitBytes(reused.FromHiragana(), reused), BitBytes(one->FromHiragana(), *one))
                << where;
            EXPECT_EQ(reused.starts, one->starts) << where;
            EXPECT_EQ(reused.counts, one->counts) << where;
        }
    }
}

// The load makes the copy and a reload into the copy's old buffers gives the
// new lines' results; a shorter list after a longer one leaves no stale hit.
// The first file is large enough to be read, split and folded in pieces on
// the pool's threads, and its comment and blank lines, which the split
// drops, fall in every piece.
TEST(LineSearcher, LoadMakesTheCopyAndReloadsReuseIt)
{
    const test::TempDir temp("qnd_search_");
    const std::string dir = temp.Path().string() + "/";
    const std::string path = dir + "cards.csv";
    const std::string filler(140, 'm');
    std::vector<std::string> many;
    std::vector<std::string> file;
    for (int i = 0; i < 60000; ++i) {
        many.push_back(std::to_string(i) + "," + Sjis(i % 2 ? "ドラゴン" : "どらごん") + filler +
                       (i % 1000 == 7 ? "quartz" : ""));
        file.push_back(many.back());
        if (i % 997 == 0)
            file.insert(file.end(), {"#quartz " + filler, ""});
    }
    MakeLines(file).SaveToFile(path);
    CardData data(dir, 4);
    ASSERT_TRUE(data.LoadCardList(path, false));
    EXPECT_EQ(data.CardList().Lines(), many);
    data.SearchCards("QUARTZ");
    EXPECT_EQ(data.ResultList().Count(), 60u);
    data.SearchCards(Sjis("どらごん"));
    EXPECT_EQ(data.ResultList().Count(), many.size()) << "hiragana finds both forms";
    data.SearchCards(Sjis("ドラゴン"));
    EXPECT_EQ(data.ResultList().Count(), many.size() / 2) << "katakana finds only katakana";

    MakeLines({"1," + Sjis("ドラゴン"), "2,quartz"}).SaveToFile(path);
    ASSERT_TRUE(data.LoadCardList(path, false));
    data.SearchCards(Sjis("どらごん"));
    EXPECT_EQ(data.ResultList().Lines(), (std::vector<std::string>{"1," + Sjis("ドラゴン")}));
    data.SearchCards("mm");
    EXPECT_TRUE(data.ResultList().Empty()) << "nothing of the longer list is left";
}

// Every part of a job runs once, on whichever thread; a part's error reaches
// the caller after the rest are done, and the pool works on afterwards.
TEST(WorkerPool, RunsEveryPartOnce)
{
    for (std::size_t threads : {1, 2, 3, 8}) {
        WorkerPool pool(threads);
        EXPECT_LE(pool.Threads(), threads);
        for (std::size_t parts : {1, 2, 7, 64}) {
            std::vector<std::atomic<int>> runs(parts);
            pool.Run(parts, [&](std::size_t k) { runs[k].fetch_add(1); });
            for (std::size_t k = 0; k < parts; ++k)
                ASSERT_EQ(runs[k].load(), 1)
                    << threads << " threads, part " << k << " of " << parts;
        }
        std::atomic<int> done{0};
        EXPECT_THROW(pool.Run(5,
                              [&](std::size_t k) {
                                  if (k == 2)
                                      throw std::runtime_error("part 2");
                                  done.fetch_add(1);
                              }),
                     std::runtime_error);
        EXPECT_EQ(done.load(), 4);
        std::atomic<int> after{0};
        pool.Run(3, [&](std::size_t) { after.fetch_add(1); });
        EXPECT_EQ(after.load(), 3);
    }
}

// With no thread to be had (a user at the limit of processes), the pool has
// the calling thread alone, and a load and a search run there.
TEST(WorkerPool, NoThreadsFromTheSystem)
{
    const test::TempDir temp("qnd_pool_");
    const std::string dir = temp.Path().string() + "/";
    MakeLines({"1,alpha", "2,beta", "3," + Sjis("かたな")}).SaveToFile(dir + "cards.csv");
    // Readable by the ordinary user the child becomes.
    for (const std::filesystem::path& path : {temp.Path(), temp.Path() / "cards.csv"})
        std::filesystem::permissions(
            path, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
            std::filesystem::perm_options::add);
    const auto child = [&] {
        // Root is not held to the limit: the child becomes nobody first.
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0)
            ::_exit(3);
        CardData data(dir, 8);
        if (data.Threads() != 1)
            ::_exit(4);
        if (!data.LoadCardList(dir + "cards.csv", false))
            ::_exit(5);
        data.SearchCards(Sjis("かたな"));
        ::_exit(data.ResultList().Count() == 1 ? 0 : 6);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qnd
