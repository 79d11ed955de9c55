// ContainsIgnoringCase and the search index, with every scanner this machine
// runs and the scan split into 1, 2, 3 and 8 runs on a pool, against a plain
// reference: the input's first byte says where the part ends; the rest is the
// text, also split at '|' into card lines for the index.
#include <search/search.h>
#include <search/worker_pool.h>
#include <text/cp932.h>
#include <text/linelist.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Tries every character start of the upper-cased text, walking from the
// start, and compares bytes there.
bool ReferenceContains(std::string_view text, std::string_view part)
{
    if (text.empty() || part.empty())
        return false;
    const std::string t = qnd::UpperCase(text);
    const std::string p = qnd::UpperCase(part);
    for (std::size_t at = 0; at < t.size(); at += qnd::CharLength(t, at))
        if (t.compare(at, p.size(), p) == 0)
            return true;
    return false;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t partLength = std::min<std::size_t>(data[0] % 8 + 1, input.size());
    const std::string_view part = input.substr(0, partLength);
    const std::string_view text = input.substr(partLength);

    Check(qnd::ContainsIgnoringCase(text, part) == ReferenceContains(text, part));

    // Boundaries found by walking from the start agree with the local rule.
    for (std::size_t at = 0, next = 0; at <= text.size(); ++at) {
        Check(qnd::IsCharBoundary(text, at) == (at == next));
        if (at == next && at < text.size())
            next += qnd::CharLength(text, at);
    }

    qnd::LineList lines;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t bar = text.find('|', from);
        if (bar == std::string_view::npos)
            bar = text.size();
        lines.Add(std::string(text.substr(from, bar - from)));
        from = bar + 1;
    }
    const std::string katakana = qnd::ToKatakana(part);
    static qnd::WorkerPool pool(4); // made once, as the program makes it
    for (qnd::Scanner scanner : qnd::AvailableScanners()) {
        qnd::LineSearcher index(scanner);
        for (std::size_t runs : {1, 2, 3, 8}) {
            qnd::LineList results;
            index.Search(lines, part, results, &pool, runs);
            std::size_t expected = 0;
            for (std::string_view line : lines) {
                if (ReferenceContains(line, part) || ReferenceContains(line, katakana)) {
                    Check(expected < results.Count() && results.Get(expected) == line);
                    ++expected;
                }
            }
            Check(expected == results.Count());
        }
    }
    return 0;
}
