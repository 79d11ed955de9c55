#pragma once
// The card data of one run: the card list (with its revisions applied in
// memory when Online is on), the explanation list and the result list of the
// last search. The main window owns one CardData for the whole run. It shows
// nothing and writes no file.

#include <carddata/search.h>
#include <text/linelist.h>

#include <string>
#include <string_view>

namespace qnd {

// Data file names, joined to AppDir.
inline constexpr const char* kCardFileName = "cardlist_off.csv";
inline constexpr const char* kExplanationFileName = "ex_list.csv";
inline constexpr const char* kRevisionFileName = "revlist.csv";

class CardData {
public:
    // appDir ends with a path separator; the revision file is looked up there.
    explicit CardData(std::string appDir) : appDir_(std::move(appDir)) {}

    // Reads the card file into CardList and strips comment and blank lines;
    // with online, then applies AppDir's revision file. False, with CardList
    // unchanged, when the card file cannot be opened.
    bool LoadCardList(const std::string& path, bool online);
    // Reads the explanation file into ExplanationList and strips comment and
    // blank lines. False, with the list unchanged, when it cannot be opened.
    bool LoadExplanationList(const std::string& path);
    // Applies each revision line (field 1 card name, field 2 field index,
    // field 3 new text) to every card line of that name, in file order. A
    // revision whose index is not a whole decimal number, or names a field the
    // card line lacks, or whose new text ends in a lone lead byte, is skipped.
    // False when the file cannot be opened.
    bool ApplyRevisions(const std::string& path);

    // The whole explanation line whose field 1 equals the ability line byte
    // for byte (the first such line), or the empty text.
    std::string FindExplanation(std::string_view ability) const;

    // Fills ResultList with the card lines that contain the keyword, or its
    // katakana form, ignoring case; in card-list order.
    void SearchCards(std::string_view keyword);
    // Empties ResultList, as a keyword that no line can hold would.
    void ClearResultList() { resultList_.Clear(); }

    const LineList& CardList() const { return cardList_; }
    const LineList& ExplanationList() const { return explanationList_; }
    const LineList& ResultList() const { return resultList_; }
    const std::string& AppDir() const { return appDir_; }

private:
    // The search copy is built from the card list on a worker thread while
    // the window starts up or the user reads, and must be stopped before the
    // list it reads changes.
    void BeforeCardListChanges() { searchIndex_.Invalidate(); }
    void CardListChanged() { searchIndex_.StartBuilding(cardList_); }

    std::string appDir_;
    LineList cardList_;
    LineList explanationList_;
    LineList resultList_;
    SearchIndex searchIndex_;
};

} // namespace qnd
