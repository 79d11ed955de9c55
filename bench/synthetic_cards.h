#pragma once
// A generator of realistic card lists for measurements: Shift-JIS lines of
// 17 to 22 comma-separated fields mixing kana, kanji and ASCII, about 174
// bytes a line (a card file of 100,000 cards is 16.7 MiB with its CR LF
// line ends). The same seed gives the same list.

#include <carddata/linelist.h>

#include <cstddef>
#include <cstdint>

namespace qnd::bench {

LineList MakeSyntheticCards(std::size_t count, std::uint32_t seed = 20261222);

} // namespace qnd::bench
