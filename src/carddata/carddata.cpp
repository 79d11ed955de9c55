#include <carddata/carddata.h>

#include <carddata/card_query.h>
#include <carddata/cardrecord.h>
#include <carddata/query_search.h>
#include <text/commatext.h>
#include <text/cp932.h>
#include <text/whole_numbers.h>

#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace qnd {

namespace {

// Fields of a revision line.
enum RevisionField : std::size_t {
    kRevisionName = 1,
    kRevisionIndex = 2,
    kRevisionText = 3,
};

// Field 1 of an explanation line is the ability line it explains.
constexpr std::size_t kExplanationKeyField = 1;

// One revision line, ready to apply.
struct Revision {
    std::string_view name;
    std::size_t index;
    std::string_view text;
};

// A new text that ends in a lone lead byte would take the comma written after
// it as its second byte, so the revised line would split into one field fewer
// and every later field would move: such a revision line is broken too.
std::optional<Revision> ParseRevision(const Fields& fields)
{
    std::optional<std::size_t> index = ParseFieldIndex(FieldAt(fields, kRevisionIndex));
    const std::string_view text = FieldAt(fields, kRevisionText);
    if (!index || EndsInLoneLeadByte(text))
        return std::nullopt;
    return Revision{FieldAt(fields, kRevisionName), *index, text};
}

std::string NameOf(std::string_view cardLine)
{
    return std::string(FieldAt(SplitFields(cardLine), kFieldName));
}

} // namespace

// Every step that allocates can throw std::bad_alloc; the lists are only
// replaced once the new content is whole, and a card list that revisions
// had begun to change is put back as it was.
ReadResult CardData::LoadCardList(const std::string& path, bool online)
{
    LineList loaded;
    const PartRunner runner = [this](std::size_t parts,
                                     const std::function<void(std::size_t)>& part) {
        pool_->Run(parts, part);
    };
    try {
        const ReadResult read =
            loaded.LoadFromFile(path, &runner, pool_->Threads(), LineFilter::NoCommentOrBlank);
        if (!read)
            return read;
    } catch (const std::bad_alloc&) {
        return ReadStatus::OutOfMemory;
    }
    BeforeCardListChanges();
    LineList previous = std::exchange(cardList_, std::move(loaded));
    revisionFileStatus_ = ReadStatus::Read;
    try {
        if (online)
            revisionFileStatus_ = Revise(appDir_ + kRevisionFileName).Status();
    } catch (const std::bad_alloc&) {
        RestoreCardList(std::move(previous));
        return ReadStatus::OutOfMemory;
    }
    previous.Clear(); // before the search copy of the new list takes its memory
    CardListChanged();
    return ReadStatus::Read;
}

ReadResult CardData::LoadExplanationList(const std::string& path)
{
    try {
        LineList loaded;
        const ReadResult read = loaded.LoadFromFile(path);
        if (!read)
            return read;
        loaded.RemoveCommentAndBlankLines();
        explanationList_ = std::move(loaded);
    } catch (const std::bad_alloc&) {
        return ReadStatus::OutOfMemory;
    }
    return ReadStatus::Read;
}

ReadResult CardData::ApplyRevisions(const std::string& path)
{
    try {
        LineList before = cardList_; // shares the lines' bytes: one view per line
        try {
            return Revise(path);
        } catch (const std::bad_alloc&) {
            RestoreCardList(std::move(before));
        }
    } catch (const std::bad_alloc&) {
    }
    return ReadStatus::OutOfMemory;
}

// Nothing here allocates: the search builds the restored list's copy when
// it is next needed.
void CardData::RestoreCardList(LineList previous) noexcept
{
    BeforeCardListChanges();
    cardList_ = std::move(previous);
}

// The copy is made as soon as the list is final, so that no search waits
// for it. One that cannot be made now (no memory) is made by the next
// search.
void CardData::CardListChanged() noexcept
{
    try {
        searcher_.Build(cardList_, pool_.get());
    } catch (const std::exception&) {
        searcher_.Invalidate();
    }
}

ReadResult CardData::Revise(const std::string& path)
{
    LineList revisions;
    const ReadResult read = revisions.LoadFromFile(path);
    if (read.Status() == ReadStatus::OutOfMemory)
        throw std::bad_alloc();
    if (!read)
        return read;
    revisions.RemoveCommentAndBlankLines();
    if (revisions.Empty())
        return ReadStatus::Read;

    // The name of every card line, split once, so that each revision line
    // costs a comparison per card instead of a split per card; a line is
    // split again only when its name matches. A changed line's name is taken
    // from the changed line as a later split would see it.
    std::vector<std::string> names;
    names.reserve(cardList_.Count());
    for (std::string_view line : cardList_)
        names.push_back(NameOf(line));

    bool changed = false;
    for (std::string_view revisionLine : revisions) {
        const Fields revisionFields = SplitFields(revisionLine);
        const std::optional<Revision> revision = ParseRevision(revisionFields);
        if (!revision)
            continue;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] != revision->name)
                continue;
            Fields card = SplitFields(cardList_.Get(i));
            // A field the card line lacks is not created: the revision
            // leaves that line alone.
            if (revision->index >= card.size())
                continue;
            card[revision->index] = std::string(revision->text);
            if (!changed)
                BeforeCardListChanges();
            cardList_.Put(i, JoinFields(card));
            names[i] = NameOf(cardList_.Get(i));
            changed = true;
        }
    }
    if (changed)
        CardListChanged();
    return ReadStatus::Read;
}

std::string CardData::FindExplanation(std::string_view ability) const
{
    for (std::string_view line : explanationList_) {
        if (FieldAt(SplitFields(line), kExplanationKeyField) == ability)
            return std::string(line);
    }
    return std::string();
}

// A keyword that cannot read as a query is searched exactly as it always
// was; one that can is searched as it stands and for its query in the same
// pass, and the query's cards count only when the keyword finds none.
void CardData::SearchCards(std::string_view keyword)
{
    const std::optional<CardQuery> query = ReadQuery(keyword);
    if (!query) {
        searcher_.Search(cardList_, keyword, resultList_, pool_.get());
        return;
    }
    searcher_.Build(cardList_, pool_.get());
    if (UsesStats(*query))
        cardStats_.Build(cardList_, pool_.get());
    SearchKeywordOrQuery(keyword, *query, cardList_, searcher_, cardStats_, resultList_,
                         pool_.get());
}

} // namespace qnd
