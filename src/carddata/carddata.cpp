#include <carddata/carddata.h>

#include <carddata/cardrecord.h>
#include <fileio/whole_file.h>
#include <text/commatext.h>
#include <text/cp932.h>
#include <text/whole_numbers.h>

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

bool CardData::LoadCardList(const std::string& path, bool online)
{
    if (!CanOpenForReading(path))
        return false;
    // The old lines go before the new file is read: once nothing else shares
    // them (the window lets go of its results first), a reload holds one
    // card file in memory, not two.
    BeforeCardListChanges();
    cardList_.Clear();
    const PartRunner runner = [this](std::size_t parts,
                                     const std::function<void(std::size_t)>& part) {
        pool_->Run(parts, part);
    };
    if (!cardList_.LoadFromFile(path, &runner, pool_->Threads()))
        return false;
    cardList_.RemoveCommentAndBlankLines();
    if (online)
        ApplyRevisions(appDir_ + kRevisionFileName); // makes the copy when it changes a line
    CardListChanged();
    return true;
}

bool CardData::LoadExplanationList(const std::string& path)
{
    if (!explanationList_.LoadFromFile(path))
        return false;
    explanationList_.RemoveCommentAndBlankLines();
    return true;
}

bool CardData::ApplyRevisions(const std::string& path)
{
    LineList revisions;
    if (!revisions.LoadFromFile(path))
        return false;
    revisions.RemoveCommentAndBlankLines();
    if (revisions.Empty())
        return true;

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
    return true;
}

std::string CardData::FindExplanation(std::string_view ability) const
{
    for (std::string_view line : explanationList_) {
        if (FieldAt(SplitFields(line), kExplanationKeyField) == ability)
            return std::string(line);
    }
    return std::string();
}

void CardData::SearchCards(std::string_view keyword)
{
    searchIndex_.Search(cardList_, keyword, resultList_, pool_.get());
}

} // namespace qnd
