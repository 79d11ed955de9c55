#pragma once
// The card text's colours, 0xBBGGRR, written out rather than taken from the
// program's own table, so that a wrong entry there shows.
#include <look/palette.h> // Color

namespace qnd::test {

inline constexpr Color kHeadInk = 0xDEEDF0; // name, category, description and the separator
inline constexpr Color kPlusInk = 0xFFCCBB; // "＋" ability lines
inline constexpr Color kNoteInk = 0x99AAFF; // "※" ability lines
inline constexpr Color kDotInk = 0xCFDDE0;  // "・" ability lines

} // namespace qnd::test
