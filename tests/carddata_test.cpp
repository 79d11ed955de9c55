#include <carddata/carddata.h>

#include <carddata/cardrecord.h>
#include <text/commatext.h>

#include <gtest/gtest.h>
#include <support/child_process.h>
#include <support/test_support.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace qnd {
namespace {

using Lines = std::vector<std::string>;

// A card line of the full width: fields 0..16 and one ability.
std::string Card(const std::string& no, const std::string& name)
{
    return no + ",3,2,x," + name + ",y,R1,3,RG,G,B,10,20,30,2,Human,\"Plain text\",+Strike";
}

// Each test gets its own AppDir in a fresh temporary folder.
class CardListLoad : public ::testing::Test {
protected:
    void Write(const std::string& name, const Lines& lines) const
    {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        test::WriteFileBytes(appDir_ + name, bytes);
    }
    void WriteCards(const Lines& lines) const { Write(kCardFileName, lines); }
    void WriteRevisions(const Lines& lines) const { Write(kRevisionFileName, lines); }

    std::string CardPath() const { return appDir_ + kCardFileName; }

    // Loads the card file online and gives the resulting lines.
    Lines LoadOnline()
    {
        EXPECT_TRUE(data_.LoadCardList(CardPath(), true));
        return data_.CardList().Lines();
    }

    const test::TempDir dir_{"qnd_carddata_"};
    const std::string appDir_ = dir_.Path().string() + "/";
    CardData data_{appDir_};
};

TEST_F(CardListLoad, StripsCommentAndBlankLinesAndIgnoresRevisionsOffline)
{
    WriteCards(
        {"# No,Rarity,...", Card("1", "Alpha"), "", " #2,odd,but,a,card", "#", Card("3", "Gamma")});
    WriteRevisions({"0,Alpha,4,Renamed"});
    ASSERT_TRUE(data_.LoadCardList(CardPath(), false));
    EXPECT_EQ(data_.CardList().Lines(),
              (Lines{Card("1", "Alpha"), " #2,odd,but,a,card", Card("3", "Gamma")}));
}

TEST_F(CardListLoad, MissingCardFileLeavesTheListAsItWas)
{
    WriteCards({Card("1", "Alpha")});
    ASSERT_TRUE(data_.LoadCardList(CardPath(), false));
    EXPECT_FALSE(data_.LoadCardList(appDir_ + "missing.csv", true));
    EXPECT_EQ(data_.CardList().Lines(), (Lines{Card("1", "Alpha")}));
}

TEST_F(CardListLoad, MissingRevisionFileStillLoadsTheCards)
{
    WriteCards({"#header", Card("1", "Alpha")});
    EXPECT_EQ(LoadOnline(), (Lines{Card("1", "Alpha")}));
    EXPECT_FALSE(data_.ApplyRevisions(appDir_ + kRevisionFileName));
    EXPECT_EQ(data_.CardList().Lines(), (Lines{Card("1", "Alpha")}));
}

TEST_F(CardListLoad, RevisionFileIsTakenFromAppDirWhereverTheCardFileIs)
{
    std::filesystem::create_directory(dir_.Path() / "elsewhere");
    Write("elsewhere/cards.csv", {Card("1", "Alpha")});
    WriteRevisions({"0,Alpha,0,99"});
    ASSERT_TRUE(data_.LoadCardList(appDir_ + "elsewhere/cards.csv", true));
    EXPECT_EQ(data_.CardList().Lines(), (Lines{Card("99", "Alpha")}));
}

TEST_F(CardListLoad, RevisionChangesEveryCardOfThatNameAndNoOther)
{
    // Quotes around "2", "Beta" and "5" are more than the rule needs: the
    // untouched line keeps them, the changed line takes the joined form.
    const std::string untouched =
        "\"2\",3,2,x,\"Beta\",y,R1,3,RG,G,B,10,20,30,2,Human,\"Plain text\",+Strike";
    WriteCards({Card("1", "Alpha"), untouched, "\"5\"," + Card("3", "Alpha").substr(2)});
    WriteRevisions({"#comment", "", "0,Alpha,11,50"});
    const std::string changed =
        "1,3,2,x,Alpha,y,R1,3,RG,G,B,50,20,30,2,Human,\"Plain text\",+Strike";
    EXPECT_EQ(LoadOnline(), (Lines{changed, untouched, "5" + changed.substr(1)}));
}

TEST_F(CardListLoad, RenameIsSeenByLaterRevisionsOnly)
{
    WriteCards({Card("1", "Alpha")});
    WriteRevisions({"0,Alpha,4,Omega", "0,Alpha,11,77", "0,Omega,12,88"});
    const CardRecord card = CardRecord::FromLine(LoadOnline().at(0));
    EXPECT_EQ(card.Name(), "Omega");
    EXPECT_EQ(card.HP(), "10");
    EXPECT_EQ(card.AP(), "88");
}

TEST_F(CardListLoad, NewTextWithACommaIsQuotedAndSplitsBack)
{
    const std::string newText = "Strikes twice, then \"rests\" \x83\x5C"; // ... ソ
    WriteCards({Card("1", "Alpha")});
    WriteRevisions({JoinFields({"0", "Alpha", "16", newText})});
    const std::string line = LoadOnline().at(0);
    EXPECT_NE(line.find("\"Strikes twice, then \"\"rests\"\" \x83\x5C\""), std::string::npos)
        << line;

    Fields expected = SplitFields(Card("1", "Alpha"));
    expected[kFieldDescription] = newText;
    EXPECT_EQ(SplitFields(line), expected);
}

TEST_F(CardListLoad, RevisionKeyMatchesByteForByte)
{
    WriteCards({Card("1", "Alpha"), Card("2", "\x83\x5C\x83\x74\x83\x67")}); // ソフト
    WriteRevisions({
        "0,alpha,0,10",                        // letter case differs
        "0,\"Alpha \",0,11",                   // trailing space inside quotes
        "0,\x83\x5C\x83\x74,0,12",             // ソフ: a prefix only
        "0,\"\x83\x5C\x83\x74\x83\x67\",0,13", // ソフト quoted: the same field text
    });
    EXPECT_EQ(LoadOnline(), (Lines{Card("1", "Alpha"), Card("13", "\x83\x5C\x83\x74\x83\x67")}));
}

TEST_F(CardListLoad, BrokenRevisionsAreSkippedAndLaterOnesApplied)
{
    WriteCards({Card("1", "Alpha")});
    WriteRevisions({
        "0,Alpha,x,bad", "0,Alpha,-1,bad", "0,Alpha,+1,bad", "0,Alpha,\" 1\",bad",
        "0,Alpha,1.0,bad", "0,Alpha,,bad",
        "0,Alpha",                          // no index at all
        "0,Alpha,18,bad",                   // the line has fields 0..17 only
        "0,Alpha,18446744073709551616,bad", // does not fit
        "0,Alpha,01,4",                     // leading zero: still a number
        "0,Alpha,17",                       // no new text: the field becomes empty
    });
    Fields expected = SplitFields(Card("1", "Alpha"));
    expected[1] = "4";
    expected[17] = "";
    EXPECT_EQ(SplitFields(LoadOnline().at(0)), expected);
}

// A new text ending in a lone lead byte would swallow the comma after it in
// the revised line; such revision lines are skipped, whole characters are not.
TEST_F(CardListLoad, NewTextEndingInALoneLeadByteIsSkipped)
{
    struct Case {
        std::string newText;
        bool applied;
    };
    const Case cases[] = {
        {"Hum\x83", false},      {"\x83", false},
        {"\x83\x83\x83", false}, // a whole character, then a lone lead byte
        {"\"a b\x83", false},    // quoted, no closing quote: the line's end
        {"Hum\x83\x41", true},   // ends in ア
        {"\x83\x83", true},      // one character whose second byte is a lead byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newText);
        WriteCards({Card("1", "Alpha")});
        WriteRevisions({"0,Alpha,15," + c.newText, "0,Alpha,11,50"});
        Fields expected = SplitFields(Card("1", "Alpha"));
        expected[11] = "50";
        if (c.applied)
            expected[kFieldCategory] = SplitFields(c.newText).at(0);
        EXPECT_EQ(SplitFields(LoadOnline().at(0)), expected);
    }
}

TEST_F(CardListLoad, IndexPastTheEndSkipsOnlyTheShorterLine)
{
    WriteCards({"1,2,3,4,Alpha", Card("1", "Alpha")});
    WriteRevisions({"0,Alpha,6,R9"});
    Fields expected = SplitFields(Card("1", "Alpha"));
    expected[kFieldRange] = "R9";
    const Lines lines = LoadOnline();
    EXPECT_EQ(lines.at(0), "1,2,3,4,Alpha");
    EXPECT_EQ(SplitFields(lines.at(1)), expected);
}

TEST_F(CardListLoad, ReloadOfflineBringsBackTheFileLines)
{
    WriteCards({Card("1", "Alpha"), Card("2", "Beta")});
    WriteRevisions({"0,Beta,4,Gamma"});
    EXPECT_EQ(LoadOnline(), (Lines{Card("1", "Alpha"), Card("2", "Gamma")}));
    ASSERT_TRUE(data_.LoadCardList(CardPath(), false));
    EXPECT_EQ(data_.CardList().Lines(), (Lines{Card("1", "Alpha"), Card("2", "Beta")}));
    // Online again applies the revisions afresh, not on top of the last ones.
    EXPECT_EQ(LoadOnline(), (Lines{Card("1", "Alpha"), Card("2", "Gamma")}));
}

class Explanations : public CardListLoad {};

TEST_F(Explanations, FirstLineWithTheKeyIsFoundWhole)
{
    Write(kExplanationFileName,
          {
              "#No,Ability,Lines", "1,+Strike,\"Deals 1, twice\",More", "2,+Strike,Never reached",
              "3,\"+Guard \x83\x5C\",Blocks", // +Guard ソ
              "4",                            // no key at all
          });
    ASSERT_TRUE(data_.LoadExplanationList(appDir_ + kExplanationFileName));
    EXPECT_EQ(data_.ExplanationList().Count(), 4u);
    EXPECT_EQ(data_.FindExplanation("+Strike"), "1,+Strike,\"Deals 1, twice\",More");
    EXPECT_EQ(data_.FindExplanation("+Guard \x83\x5C"), "3,\"+Guard \x83\x5C\",Blocks");
    EXPECT_EQ(data_.FindExplanation("+strike"), "");
    EXPECT_EQ(data_.FindExplanation("+Strike "), "");
    EXPECT_EQ(data_.FindExplanation("2"), ""); // field 0 is no key
}

TEST_F(Explanations, EmptyOrMissingListExplainsNothing)
{
    EXPECT_FALSE(data_.LoadExplanationList(appDir_ + kExplanationFileName));
    EXPECT_EQ(data_.FindExplanation("+Strike"), "");

    Write(kExplanationFileName, {"1,+Strike,Hits"});
    ASSERT_TRUE(data_.LoadExplanationList(appDir_ + kExplanationFileName));
    EXPECT_FALSE(data_.LoadExplanationList(appDir_ + "missing.csv"));
    EXPECT_EQ(data_.FindExplanation("+Strike"), "1,+Strike,Hits");
}

// What is not a regular file is never waited on and never read: the loads
// treat it as a missing file. A card, explanation or revision file past the
// size limit is not read either, and says so.
class UnusualFiles : public CardListLoad {
protected:
    // Loads the cards and the explanations once each, with a watch on any
    // FIFO among the three files, from a folder that held one card and one
    // explanation before.
    void LoadOver(bool online)
    {
        test::FifoWatch watch(
            {CardPath(), appDir_ + kExplanationFileName, appDir_ + kRevisionFileName},
            std::chrono::seconds(5));
        cardsRead_ = data_.LoadCardList(CardPath(), online);
        explanationsRead_ = data_.LoadExplanationList(appDir_ + kExplanationFileName);
        EXPECT_FALSE(watch.TimedOut()) << "a load waited on a FIFO";
    }
    void LoadOrdinaryFiles()
    {
        for (const char* name : {kCardFileName, kExplanationFileName})
            std::filesystem::remove(appDir_ + name);
        WriteCards({Card("1", "Alpha")});
        Write(kExplanationFileName, {"1,+Strike,Hits"});
        ASSERT_TRUE(data_.LoadCardList(CardPath(), false));
        ASSERT_TRUE(data_.LoadExplanationList(appDir_ + kExplanationFileName));
    }
    void ExpectListsAsBefore() const
    {
        EXPECT_EQ(data_.CardList().Lines(), Lines{Card("1", "Alpha")});
        EXPECT_EQ(data_.ExplanationList().Lines(), Lines{"1,+Strike,Hits"});
    }
    void Replace(const std::string& name, const std::function<void(const std::string&)>& make)
    {
        std::filesystem::remove(appDir_ + name);
        make(appDir_ + name);
    }

    ReadResult cardsRead_ = ReadStatus::Read;
    ReadResult explanationsRead_ = ReadStatus::Read;
};

TEST_F(UnusualFiles, FifoFolderOrDeviceInPlaceOfADataFileIsUnreadable)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& path) { test::MakeFifo(path); }},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadOrdinaryFiles();
        Replace(kCardFileName, c.make);
        Replace(kExplanationFileName, c.make);
        LoadOver(true);
        EXPECT_EQ(cardsRead_, ReadStatus::Unreadable);
        EXPECT_EQ(explanationsRead_, ReadStatus::Unreadable);
        ExpectListsAsBefore();
    }
}

TEST_F(UnusualFiles, RevisionFileThatIsAFifoLeavesTheCardsUnrevised)
{
    WriteCards({Card("1", "Alpha")});
    test::MakeFifo(appDir_ + kRevisionFileName);
    LoadOver(true);
    EXPECT_TRUE(cardsRead_);
    EXPECT_EQ(data_.CardList().Lines(), Lines{Card("1", "Alpha")});
}

TEST_F(UnusualFiles, DataFilesPastTheLimitAreNotRead)
{
    LoadOrdinaryFiles();
    constexpr auto kPastLimit = static_cast<off_t>(kMaxLineFileBytes) + 1;
    Replace(kCardFileName, [](const std::string& path) { test::MakeSparseFile(path, kPastLimit); });
    Replace(kExplanationFileName,
            [](const std::string& path) { test::MakeSparseFile(path, kPastLimit); });
    LoadOver(false);
    EXPECT_EQ(cardsRead_, ReadStatus::TooLarge);
    EXPECT_EQ(explanationsRead_, ReadStatus::TooLarge);
    ExpectListsAsBefore();

    // A revision file past the limit leaves the cards read and unrevised,
    // and the card data can tell which file it was.
    WriteCards({Card("1", "Alpha")});
    test::MakeSparseFile(appDir_ + kRevisionFileName, kPastLimit);
    EXPECT_TRUE(data_.LoadCardList(CardPath(), true));
    EXPECT_EQ(data_.RevisionFileStatus(), ReadStatus::TooLarge);
    EXPECT_EQ(data_.CardList().Lines(), Lines{Card("1", "Alpha")});
}

// Out of memory in the middle of revisions, in a child process under an
// address space limit: the load and the revisions alone give OutOfMemory and
// leave the card list exactly as it was, where an uncaught std::bad_alloc
// would end the program.
TEST_F(CardListLoad, OutOfMemoryDuringRevisionsLeavesTheListAsItWas)
{
#ifdef QUENDLE_TEST_NO_MEMORY_LIMIT
    GTEST_SKIP() << "this build's allocator does not run under an address space limit";
#else
    WriteCards({Card("1", "Alpha"), Card("2", "Beta")});
    // Every line renames the card again, so each one makes a new line: far
    // more memory than the limit leaves.
    std::string revisions;
    for (int i = 0; i < 200000; ++i)
        revisions += "0,Alpha,16," + std::string(60, static_cast<char>('a' + i % 26)) + "\r\n";
    test::WriteFileBytes(appDir_ + kRevisionFileName, revisions);
    const auto revisionBytes = static_cast<rlim_t>(revisions.size());

    test::ExpectPassesInChild([&] {
        CardData data(appDir_);
        ASSERT_TRUE(data.LoadCardList(CardPath(), false));
        const Lines before = data.CardList().Lines();
        // Room for the revision file's bytes, and not for the lines it makes.
        ASSERT_TRUE(test::LimitAddressSpace(revisionBytes + (rlim_t{4} << 20)));
        EXPECT_EQ(data.LoadCardList(CardPath(), true), ReadStatus::OutOfMemory);
        EXPECT_EQ(data.CardList().Lines(), before);
        EXPECT_EQ(data.ApplyRevisions(appDir_ + kRevisionFileName), ReadStatus::OutOfMemory);
        EXPECT_EQ(data.CardList().Lines(), before);
    });
#endif
}

} // namespace
} // namespace qnd
