#pragma once
// The card data of one run: the card list (with its revisions applied in
// memory when Online is on), the explanation list and the result list of the
// last search. The main window owns one CardData for the whole run. It shows
// nothing and writes no file.

#include <carddata/search.h>
#include <carddata/worker_pool.h>
#include <text/linelist.h>

#include <memory>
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
    // threads: how many the search and the load run on at most (0: one per
    // usable core, up to a few).
    explicit CardData(std::string appDir, std::size_t threads = 0)
        : appDir_(std::move(appDir))
        , pool_(std::make_unique<WorkerPool>(threads))
    {
    }

    // Reads the card file into CardList and strips comment and blank lines;
    // with online, then applies AppDir's revision file; last makes the
    // search's copy of the list, so that no search waits for it. False, with
    // CardList unchanged, when the card file cannot be opened; false with
    // CardList empty when it opens but a read fails. The old lines are let
    // go of before the file is read: the result list may still hold them.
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
    // The threads a search or a load runs on at most, the calling one included.
    std::size_t Threads() const { return pool_->Threads(); }

private:
    // The search copy is made from the card list as soon as the list is
    // final, and forgotten (its memory kept) before the list changes.
    void BeforeCardListChanges() { searchIndex_.Invalidate(); }
    void CardListChanged() { searchIndex_.Build(cardList_, pool_.get()); }

    std::string appDir_;
    LineList cardList_;
    LineList explanationList_;
    LineList resultList_;
    std::unique_ptr<WorkerPool> pool_; // made once: a keystroke starts no thread
    SearchIndex searchIndex_;
};

} // namespace qnd
