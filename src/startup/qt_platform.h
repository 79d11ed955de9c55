#pragma once
// Which of Qt's window-system platforms Quendle runs on.
//
// In a Wayland session with XWayland, Quendle asks for xcb. Measured side by
// side under weston (bench/platform_bench.sh), Qt's Wayland platform starts
// the window in about 1.3 to 1.5 times the time xcb takes on a running X
// server and keeps some 50 MiB more resident (it brings up its EGL client
// buffers, which a window drawn in software never uses), and under Wayland
// the window cannot be kept above others; the X server that XWayland has to
// start for a first X program is shared by every X program after it. The
// window is at home on both: its corners, minimise and moves work on Qt's
// Wayland platform too. So when the user has chosen no platform and an X
// display is there, Quendle asks for xcb; when a Wayland display is there
// too and the X display cannot be reached, it asks for Wayland at once,
// rather than have Qt's xcb platform fail first and print its failure on
// stderr at every start. A user who sets QT_QPA_PLATFORM gets what they set.

#include <string>

namespace qnd {

// The environment the choice looks at; a null pointer is an unset variable.
struct PlatformEnvironment {
    const char* qtQpaPlatform = nullptr;  // QT_QPA_PLATFORM
    const char* display = nullptr;        // DISPLAY
    const char* waylandDisplay = nullptr; // WAYLAND_DISPLAY
    // Whether an X client can connect to the display; asked only when both
    // displays are set. None counts as reachable.
    bool (*xDisplayReachable)(const char* display) = nullptr;
};

// Connects to the X display and hangs up again.
bool XDisplayReachable(const char* display);

// The value to give QT_QPA_PLATFORM, or the empty text to leave Qt's own
// choice alone. An empty variable counts as unset, as Qt takes it.
std::string ChooseQtPlatform(const PlatformEnvironment& environment);

// Applies ChooseQtPlatform to this process's environment. Runs before the
// application object is created, which is when Qt reads it.
void RequestQtPlatform();

} // namespace qnd
