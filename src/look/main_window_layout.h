#pragma once
// Places of the main window and its controls, in client pixels. Plain
// values without Qt, so that the artwork generator draws the window's
// picture and the buttons' faces to the same places.

#include <look/layout_places.h> // ControlPlace
#include <look/palette.h>       // Color

namespace qnd {

struct MainWindowLayout {
    int clientWidth = 492;
    int clientHeight = 490;
    int fontPixels = 12;
    Color body = palette::kBody;
    Color controlFill = palette::kPanel; // keyword box and result grid
    ControlPlace keyword{13, 55, 212, 14};
    ControlPlace result{9, 80, 216, 375};
    ControlPlace cardText{246, 217, 230, 259};
    ControlPlace search{72, 24, 25, 25};
    ControlPlace config{7, 461, 220, 13};
    ControlPlace minimize{456, 4, 15, 14};
    ControlPlace quit{474, 4, 15, 14};
};
inline constexpr MainWindowLayout kMainWindowLayout{};

} // namespace qnd
