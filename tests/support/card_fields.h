#pragma once
// Card lines built field by field, so that a test names only the fields it
// is about: the 17 fields before the abilities hold fill (empty unless
// given), and each Ability adds one field after them.
#include <carddata/cardrecord.h>
#include <text/commatext.h>

#include <string>
#include <string_view>

namespace qnd::test {

class CardFields {
public:
    explicit CardFields(std::string_view fill = {}) : fields_(kFirstAbilityField, std::string(fill))
    {
    }

    CardFields& Set(CardField field, std::string_view value)
    {
        fields_[field] = std::string(value);
        return *this;
    }
    CardFields& Ability(std::string_view value)
    {
        fields_.emplace_back(value);
        return *this;
    }

    // The card line as a card file holds it.
    std::string Line() const { return JoinFields(fields_); }
    // The card read back from that line, as the program reads it.
    CardRecord Record() const { return CardRecord::FromLine(Line()); }
    // The card made from the fields directly.
    CardRecord Direct() const { return CardRecord{fields_}; }

private:
    Fields fields_;
};

} // namespace qnd::test
