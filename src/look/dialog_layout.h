#pragma once
// Places of the message dialog and its controls, and the title strip both
// skinned dialogs move by, in client pixels. Plain values without Qt, so
// that the artwork generator draws the dialogs' pictures to the same places.

#include <look/layout_places.h> // ControlPlace, HitArea

namespace qnd {

struct MessageDialogLayout {
    int width = 330;
    int height = 120;
    ControlPlace message{16, 46, 297, 41};
    ControlPlace ok{120, 92, 90, 13};
    ControlPlace cancel{224, 92, 90, 13};
};
inline constexpr MessageDialogLayout kMessageDialogLayout{};

// The update's progress window shows the message dialog's picture and
// places; its lone CANCEL stands where the message dialog's lone OK does.
struct ProgressDialogLayout {
    int width = kMessageDialogLayout.width;
    int height = kMessageDialogLayout.height;
    ControlPlace message = kMessageDialogLayout.message;
    ControlPlace cancel = kMessageDialogLayout.ok;
};
inline constexpr ProgressDialogLayout kProgressDialogLayout{};

// The title strip and the line under it, both bounds included. The right
// bound is the settings dialog's width, so in the narrower message dialog
// only the height limits.
inline constexpr HitArea kDialogDragStrip{0, 0, 460, 20};

} // namespace qnd
