#pragma once
// The card data of one run: the card list (with its revisions applied in
// memory when Online is on), the explanation list and the result list of the
// last search. The main window owns one CardData for the whole run. It shows
// nothing and writes no file.

#include <carddata/card_numbers.h>
#include <search/search.h>
#include <search/worker_pool.h>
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

    // The loads test true when the file was read. Otherwise the list is
    // left exactly as it was, and the result says why: the file cannot be
    // opened (or is no regular file), is too large (kMaxLineFileBytes), or
    // the load found no memory for it, at any step.

    // Reads the card file into CardList and strips comment and blank lines;
    // with online, then applies AppDir's revision file; last makes the
    // search's copy of the list, so that no search waits for it. A revision
    // file that cannot be read leaves the cards unrevised and the load still
    // succeeds; one that runs out of memory fails the whole load.
    ReadResult LoadCardList(const std::string& path, bool online);
    // Reads the explanation file into ExplanationList and strips comment and
    // blank lines.
    ReadResult LoadExplanationList(const std::string& path);
    // Applies each revision line (field 1 card name, field 2 field index,
    // field 3 new text) to every card line of that name, in file order. A
    // revision whose index is not a whole decimal number, or names a field the
    // card line lacks, or whose new text ends in a lone lead byte, is skipped.
    ReadResult ApplyRevisions(const std::string& path);

    // The whole explanation line whose field 1 equals the ability line byte
    // for byte (the first such line), or the empty text.
    std::string FindExplanation(std::string_view ability) const;

    // Fills ResultList with the card lines that contain the keyword, or its
    // katakana form, ignoring case; in card-list order. When no line holds
    // it and the keyword reads as a query (card_query.h), with the lines of
    // the query's cards instead.
    void SearchCards(std::string_view keyword);
    // Empties ResultList, as a keyword that no line can hold would.
    void ClearResultList() { resultList_.Clear(); }

    const LineList& CardList() const { return cardList_; }
    const LineList& ExplanationList() const { return explanationList_; }
    const LineList& ResultList() const { return resultList_; }
    const std::string& AppDir() const { return appDir_; }
    // The threads a search or a load runs on at most, the calling one included.
    std::size_t Threads() const { return pool_->Threads(); }
    // How the revision file of the last successful LoadCardList was read
    // (Read when it was not asked for): one too large is worth a message.
    ReadStatus RevisionFileStatus() const { return revisionFileStatus_; }

private:
    // The search copy is made from the card list as soon as the list is
    // final, and forgotten (its memory kept) before the list changes; the
    // stats a query compares are read by the first query that needs them.
    void BeforeCardListChanges()
    {
        searcher_.Invalidate();
        cardStats_.Invalidate();
    }
    void CardListChanged() noexcept;
    // ApplyRevisions without its undo: out of memory leaves CardList with
    // some of the revisions, for the caller to restore.
    ReadResult Revise(const std::string& path);
    // Puts back the card list a failed change started from.
    void RestoreCardList(LineList previous) noexcept;

    std::string appDir_;
    LineList cardList_;
    LineList explanationList_;
    LineList resultList_;
    std::unique_ptr<WorkerPool> pool_; // made once: a keystroke starts no thread
    LineSearcher searcher_;
    CardStats cardStats_;
    ReadStatus revisionFileStatus_ = ReadStatus::Read;
};

} // namespace qnd
