/*
 * Builds card lists from a seeded random generator and keeps them as card files in temporary
 * folders. The word pools are turned into Shift-JIS once per generator; each card then draws
 * words, numbers and bars from them and joins them into one comma-separated line. The folder class
 * writes a list when a count is first asked for and hands out the same folder afterwards, so
 * benchmarks sharing one object share the cost of making it. All draws come from a single random
 * stream, so their order is part of what a seed produces.
 */
#include "synthetic_cards.h"

#include <carddata/carddata.h>
#include <text/commatext.h>
#include <text/cp932.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace qnd::bench {
namespace {

// Word pools, UTF-8 here and Shift-JIS in the cards. The cards hold every
// letter (Quill and Zephyr bring Q and Z), but no word holds "quartz" and
// words are kept apart by punctuation, so that keyword finds nothing only
// after a scan to the end; no card holds '&', which the byte counts rule out
// at once.
const char* const kKatakanaWords[] = {
    "ドラゴン", "ソード",     "シールド",   "ナイト",   "マシン",   "ソウル",   "スライム",
    "ゴーレム", "ウィザード", "アーチャー", "ファイア", "サンダー", "ソニック", "メカニック"};
const char* const kHiraganaWords[] = {"ちから", "まもり", "ひかり", "やみ",
                                      "かぜ",   "みず",   "ほのお", "いのち"};
const char* const kKanjiWords[] = {"火炎", "氷結", "攻撃力", "防御", "回復", "召喚",
                                   "剣士", "魔法", "装備",   "破壊", "効果", "全体",
                                   "味方", "相手", "上昇",   "低下"};
// Picked for about one word in 20, so a search for it matches far fewer cards than one for a
// common word.
const char* const kRareKanjiWords[] = {"雷光"};
const char* const kAsciiWords[] = {"Blade",  "Storm", "Iron", "Fang", "Shadow", "Crown", "Ember",
                                   "Vortex", "HP",    "AP",   "x2",   "Lv3",    "Quill", "Zephyr"};
const char* const kCategoryWords[] = {"剣系アイテム", "銃系アイテム", "杖系アイテム", "防具",
                                      "マグ",         "原生",         "ＡＢ",         "メカ",
                                      "ＤＦ",         "アクション",   "テクニック",   "アシスト"};
// The empty entry leaves about a quarter of the extra effect fields without a mark.
const char* const kMarkWords[] = {"＋", "※", "・", ""};
const char* const kPunctuationWords[] = {"、", "。", "　", "を", "に", "が", "の", " "};

using Pool = std::vector<std::string>;

// Taking the array by reference lets N be deduced. A word that cannot be converted becomes "?", so
// the pool keeps its size and is never empty.
template <std::size_t N>
Pool ToSjis(const char* const (&words)[N])
{
    Pool pool;
    for (const char* word : words)
        pool.push_back(FromUtf8(word).value_or("?"));
    return pool;
}

class Generator {
public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    const std::string& Pick(const Pool& pool) { return pool[Below(pool.size())]; }
    // Uniform over 0 to n - 1. n must be at least 1, because 0 - 1 would wrap to the largest
    // size_t.
    std::size_t Below(std::size_t n)
    {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    // Both ends are included: Number(0, 5) draws Below(6), giving 0 to 5.
    std::string Number(int lo, int hi)
    {
        return std::to_string(lo + static_cast<int>(Below(static_cast<std::size_t>(hi - lo + 1))));
    }

    std::string Word()
    {
        // Weights out of 20: rare kanji 1, katakana 4, hiragana 3, kanji 6 and, by default (14 to
        // 19), ASCII 6.
        switch (Below(20)) {
        case 0:
            return Pick(rareKanji_);
        case 1:
        case 2:
        case 3:
        case 4:
            return Pick(katakana_);
        case 5:
        case 6:
        case 7:
            return Pick(hiragana_);
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
            return Pick(kanji_);
        default:
            return Pick(ascii_);
        }
    }
    std::string Sentence(std::size_t words)
    {
        std::string text;
        for (std::size_t i = 0; i < words; ++i) {
            text += Word();
            text += Pick(punctuation_);
        }
        return text;
    }
    std::string Bar()
    {
        // Below(6) covers the six letters and leaves out the terminating NUL. The length is 0 to
        // 5, so a bar can be an empty field.
        static const char letters[] = "gopsry";
        std::string bar;
        for (std::size_t n = Below(6); n > 0; --n)
            bar += letters[Below(6)];
        return bar;
    }

    std::string Card(std::size_t no)
    {
        Fields f;
        f.push_back(std::to_string(no));
        f.push_back(Number(0, 5));
        f.push_back(Number(1, 3));
        f.push_back(Pick(katakana_) + Pick(hiragana_));
        f.push_back(Pick(katakana_) + Pick(kanji_) + (Below(3) == 0 ? " " + Pick(ascii_) : ""));
        f.push_back(setMark_ + Number(1, 9)); // a kana every card holds
        f.push_back(Below(2) ? Number(1, 999) : Bar());
        f.push_back(Number(0, 7));
        f.push_back(Bar());
        f.push_back(Bar());
        f.push_back(Bar());
        for (int i = 0; i < 4; ++i)
            f.push_back(Number(0, 600));
        f.push_back(Pick(categories_));
        f.push_back(Sentence(4 + Below(4)));
        // The count is drawn once, at the loop's start: 0 to 5 fields after the 17 fixed ones,
        // hence 17 to 22.
        for (std::size_t n = Below(6); n > 0; --n)
            f.push_back(Pick(marks_) + Sentence(2 + Below(2)));
        return JoinFields(f);
    }

private:
    std::mt19937 rng_;
    const Pool katakana_ = ToSjis(kKatakanaWords);
    const Pool hiragana_ = ToSjis(kHiraganaWords);
    const Pool kanji_ = ToSjis(kKanjiWords);
    const Pool rareKanji_ = ToSjis(kRareKanjiWords);
    const Pool ascii_ = ToSjis(kAsciiWords);
    const Pool categories_ = ToSjis(kCategoryWords);
    const Pool marks_ = ToSjis(kMarkWords);
    const Pool punctuation_ = ToSjis(kPunctuationWords);
    const std::string setMark_ = FromUtf8("セット").value_or("?");
};

} // namespace

LineList MakeSyntheticCards(std::size_t count, std::uint32_t seed)
{
    Generator generator(seed);
    LineList cards;
    cards.Reserve(count);
    // Numbers start at 1. Since no draw depends on count, a shorter list equals the beginning of a
    // longer one with the same seed.
    for (std::size_t i = 1; i <= count; ++i)
        cards.Add(generator.Card(i));
    return cards;
}

SyntheticCardFolders::SyntheticCardFolders(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
    // root_ is taken only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    root_ = pattern;
}

SyntheticCardFolders::~SyntheticCardFolders()
{
    std::filesystem::remove_all(root_);
}

std::string SyntheticCardFolders::Dir(std::size_t count, bool* made)
{
    const std::string dir = (root_ / std::to_string(count)).string() + "/";
    // False when the folder already exists, which is what limits the slow generation to the first
    // call for a count.
    const bool isNew = std::filesystem::create_directory(dir);
    if (isNew && count > 0)
        MakeSyntheticCards(count).SaveToFile(dir + kCardFileName);
    if (made != nullptr)
        *made = isNew;
    return dir;
}

std::string SyntheticCardFolders::CardFile(std::size_t count)
{
    // For a count of 0 this names a file that Dir does not create.
    return Dir(count) + kCardFileName;
}

} // namespace qnd::bench
