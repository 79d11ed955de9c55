// One search as a whole process, for the comparison with grep: the card file
// of the folder given loaded as the program loads it (offline), the keyword
// given (Shift-JIS bytes) searched as a keystroke searches it, and every
// line found written to standard output followed by '\n'.
//   search_probe APPDIR/ KEYWORD

#include <carddata/carddata.h>

#include <string>
#include <string_view>

#include <unistd.h>

namespace {

// Writes all of bytes; false when the output is closed.
bool WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string appDir = argv[1];
    qnd::CardData cards(appDir);
    if (!cards.LoadCardList(appDir + qnd::kCardFileName, false))
        return 1;
    cards.SearchCards(argv[2]);
    constexpr std::size_t kChunk = 1 << 20;
    std::string out;
    out.reserve(kChunk + 4096);
    for (std::string_view line : cards.ResultList()) {
        out += line;
        out += '\n';
        if (out.size() >= kChunk) {
            if (!WriteAll(out))
                return 1;
            out.clear();
        }
    }
    return WriteAll(out) ? 0 : 1;
}
