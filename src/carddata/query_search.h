#pragma once
// The search of a keyword that reads as a query (card_query.h): the keyword
// as it stands first, and only when that finds no card, the query's cards.
// Both run in one pass over the search copy, a block of lines at a time on
// the pool's threads. In each block the rarest of the query's words is
// scanned for first; since every word stands in the keyword, the keyword as
// it stands is looked for only in the lines that hold that word, and while
// the block is in the cache the query's other words only in the lines still
// in question. A block that finds the keyword, or the news that another has,
// ends the query's work.

#include <carddata/card_numbers.h>
#include <carddata/card_query.h>
#include <search/search.h>
#include <text/linelist.h>

#include <cstddef>
#include <string_view>

namespace qnd {

class WorkerPool;

// Replaces results with the lines that hold keyword, as LineSearcher::Search
// would give them, or when there are none, with the lines of query's cards,
// in the order of lines. index must be built for lines, and stats too when
// the query compares a stat (UsesStats). The blocks hold about
// bytesPerBlock bytes of the copy each (0: as many as stay in a core's
// cache).
void SearchKeywordOrQuery(std::string_view keyword, const CardQuery& query, const LineList& lines,
                          const LineSearcher& index, const CardStats& stats, LineList& results,
                          WorkerPool* pool = nullptr, std::size_t bytesPerBlock = 0);

bool UsesStats(const CardQuery& query);

} // namespace qnd
