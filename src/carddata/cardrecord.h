/*
 * Splits a card line once and then reads it by position: FromLine hands the line to SplitFields,
 * and the named accessors go through Field, each with its fixed index. They return views rather
 * than copies. The fields from kFirstAbilityField on form a list of open length, which
 * AbilityCount and Ability read.
 */
#pragma once
// One card line split into its fields. A field the line lacks reads as the
// empty text, so a short line never stops a display.

#include <text/commatext.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qnd {

// Field indexes of a card line.
enum CardField : std::size_t {
    kFieldNo = 0,
    kFieldRarity = 1,
    kFieldGrade = 2,
    // Indexes 3 and 5 have no name here; the values are positions in the line, so the gaps must
    // stay.
    kFieldName = 4,
    kFieldRange = 6,
    kFieldPips = 7,
    kFieldTopBar = 8,
    kFieldLeftBar = 9,
    kFieldRightBar = 10,
    kFieldHP = 11,
    kFieldAP = 12,
    kFieldTP = 13,
    kFieldMV = 14,
    kFieldCategory = 15,
    kFieldDescription = 16,
    kFirstAbilityField = 17,
};

struct CardRecord {
    Fields fields;

    static CardRecord FromLine(std::string_view line) { return CardRecord{SplitFields(line)}; }

    std::string_view Field(std::size_t index) const { return FieldAt(fields, index); }
    std::string_view No() const { return Field(kFieldNo); }
    std::string_view Rarity() const { return Field(kFieldRarity); }
    std::string_view Grade() const { return Field(kFieldGrade); }
    std::string_view Name() const { return Field(kFieldName); }
    std::string_view Range() const { return Field(kFieldRange); }
    std::string_view Pips() const { return Field(kFieldPips); }
    std::string_view TopBar() const { return Field(kFieldTopBar); }
    std::string_view LeftBar() const { return Field(kFieldLeftBar); }
    std::string_view RightBar() const { return Field(kFieldRightBar); }
    std::string_view HP() const { return Field(kFieldHP); }
    std::string_view AP() const { return Field(kFieldAP); }
    std::string_view TP() const { return Field(kFieldTP); }
    std::string_view MV() const { return Field(kFieldMV); }
    std::string_view Category() const { return Field(kFieldCategory); }
    std::string_view Description() const { return Field(kFieldDescription); }

    // A line of 20 fields gives 20 - 17 = 3. With 17 or fewer the result is 0, where the bare
    // unsigned subtraction could wrap to a huge count.
    std::size_t AbilityCount() const
    {
        return fields.size() > kFirstAbilityField ? fields.size() - kFirstAbilityField : 0;
    }
    // Counts from 0, so Ability(2) reads field 19.
    std::string_view Ability(std::size_t i) const { return Field(kFirstAbilityField + i); }
};

} // namespace qnd
