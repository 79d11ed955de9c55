/*
 * Chooses a value for QT_QPA_PLATFORM from the display variables and stores it in the process's
 * environment; the choice itself only reads the values it is handed.
 */
#include <startup/qt_platform.h>

#include <cstdlib>

namespace qnd {

namespace {

constexpr const char* kQtPlatformVariable = "QT_QPA_PLATFORM";
constexpr const char* kX11 = "xcb";
// Qt tries the platforms of a ';' list in turn.
constexpr const char* kX11ThenWayland = "xcb;wayland";

bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

} // namespace

std::string ChooseQtPlatform(const PlatformEnvironment& environment)
{
    if (IsSet(environment.qtQpaPlatform) || !IsSet(environment.display))
        return {};
    // With DISPLAY=:0 alone the result is "xcb"; with WAYLAND_DISPLAY=wayland-0 as well it is
    // "xcb;wayland".
    return IsSet(environment.waylandDisplay) ? kX11ThenWayland : kX11;
}

void RequestQtPlatform()
{
    const std::string platform = ChooseQtPlatform(
        {std::getenv(kQtPlatformVariable), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")});
    if (!platform.empty())
        ::setenv(kQtPlatformVariable, platform.c_str(), 1);
}

} // namespace qnd
