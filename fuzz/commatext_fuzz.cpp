// SplitFields and JoinFields on any bytes. Join then split gives the fields
// back exactly when no field ends in a lone lead byte, except an unquoted last
// field (the line ends right after it); outside that domain it must fail, so
// the domain stated here is the exact one. Checked twice: on the fields
// SplitFields makes of the input, and on an arbitrary field list cut from the
// input at its first byte.
#include <text/commatext.h>
#include <text/cp932.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool HoldsBlankQuoteOrComma(std::string_view field)
{
    for (std::size_t pos = 0; pos < field.size(); pos += qnd::CharLength(field, pos)) {
        const auto b = static_cast<unsigned char>(field[pos]);
        if ((b >= 1 && b <= 32) || b == '"' || b == ',')
            return true;
    }
    return false;
}

bool InRoundTripDomain(const qnd::Fields& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        if (qnd::EndsInLoneLeadByte(fields[i]) && (!last || HoldsBlankQuoteOrComma(fields[i])))
            return false;
    }
    return true;
}

void CheckRoundTrip(const qnd::Fields& fields)
{
    const bool same = qnd::SplitFields(qnd::JoinFields(fields)) == fields;
    Check(same == InRoundTripDomain(fields));
}

qnd::Fields CutAt(std::string_view text, char separator)
{
    qnd::Fields fields;
    if (text.empty())
        return fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        fields.emplace_back(
            text.substr(from, at == std::string_view::npos ? text.npos : at - from));
        if (at == std::string_view::npos)
            return fields;
        from = at + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const qnd::Fields fields = qnd::SplitFields(input);
    // Only the last field of a split can end in a lone lead byte: any other
    // is followed by a blank or comma that the lead byte would have taken.
    for (std::size_t i = 0; i + 1 < fields.size(); ++i)
        Check(!qnd::EndsInLoneLeadByte(fields[i]));
    CheckRoundTrip(fields);

    if (size > 0)
        CheckRoundTrip(CutAt(input.substr(1), input[0]));
    return 0;
}
