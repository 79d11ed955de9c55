#pragma once
// The shapes the windows' layout tables are written in, in client pixels.
// Plain values without Qt, so that the artwork generator draws its pictures
// from the very tables the windows place their controls and hit areas by.

namespace qnd {

// A drawing rectangle: its left and top edges included, its right and
// bottom edges excluded.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;  // excluded
    int bottom = 0; // excluded
};

// A mouse area of a window's layout table, all four bounds included, unlike
// a drawing Rect.
struct HitArea {
    int left = 0;
    int top = 0;
    int right = 0;  // included
    int bottom = 0; // included
};

// A control's place on its window.
struct ControlPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The margin of the transparent colour 0xFF00FF around a speed button's
// face: the face is this much larger than its button, and its visible part
// lies exactly on the button.
struct FaceMargins {
    int left = 1;
    int top = 1;
    int right = 3;
    int bottom = 3;
};
inline constexpr FaceMargins kFaceMargins{};

} // namespace qnd
