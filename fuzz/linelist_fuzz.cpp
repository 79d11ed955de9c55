// LineList::LoadFromBytes against a plain reference: cut at the first NUL,
// turn CR LF and lone CR into LF, split at LF, and drop the one empty piece a
// final line end leaves. Saving and reloading must give the same lines.
#include <text/linelist.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> ReferenceLines(std::string_view bytes)
{
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    std::string normalized;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normalized += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            normalized += text[i];
        }
    }
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < normalized.size()) {
        std::size_t lf = normalized.find('\n', from);
        if (lf == std::string::npos)
            lf = normalized.size();
        lines.push_back(normalized.substr(from, lf - from));
        from = lf + 1;
    }
    return lines;
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qnd::LineList list;
    list.LoadFromBytes(bytes);

    Check(list.Lines() == ReferenceLines(bytes));
    for (std::string_view line : list)
        Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);

    std::string joined;
    for (std::string_view line : list)
        joined.append(line).append("\r\n");
    Check(list.ToBytes() == joined);

    qnd::LineList reloaded;
    reloaded.LoadFromBytes(joined);
    Check(reloaded.Lines() == list.Lines());
    return 0;
}
