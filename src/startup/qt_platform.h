#pragma once
// Which of Qt's window-system platforms Quendle runs on.
//
// Under Qt's Wayland platform a window mask only limits where the window
// takes input (the corners are not cut), stay-on-top does nothing and the
// window cannot minimise itself, so the skinned window is not itself there.
// Under XWayland it behaves as on X. So when the user has chosen no platform
// and an X display is there, Quendle asks for xcb, with Wayland as the
// fallback when the X display cannot be reached; a user who sets
// QT_QPA_PLATFORM gets what they set.

#include <string>

namespace qnd {

// The environment the choice looks at; a null pointer is an unset variable.
struct PlatformEnvironment {
    const char* qtQpaPlatform = nullptr;  // QT_QPA_PLATFORM
    const char* display = nullptr;        // DISPLAY
    const char* waylandDisplay = nullptr; // WAYLAND_DISPLAY
};

// The value to give QT_QPA_PLATFORM, or the empty text to leave Qt's own
// choice alone. An empty variable counts as unset, as Qt takes it.
std::string ChooseQtPlatform(const PlatformEnvironment& environment);

// Applies ChooseQtPlatform to this process's environment. Runs before the
// application object is created, which is when Qt reads it.
void RequestQtPlatform();

} // namespace qnd
