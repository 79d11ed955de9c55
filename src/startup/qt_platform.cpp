#include <startup/qt_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace qnd {

namespace {

constexpr const char* kQtPlatformVariable = "QT_QPA_PLATFORM";
constexpr const char* kX11 = "xcb";
constexpr const char* kWayland = "wayland";
// Qt tries the platforms of a ';' list in turn: Wayland still, should the X
// display go away between the look and Qt's own connection.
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
    if (!IsSet(environment.waylandDisplay))
        return kX11;
    if (environment.xDisplayReachable != nullptr &&
        !environment.xDisplayReachable(environment.display))
        return kWayland;
    return kX11ThenWayland;
}

bool XDisplayReachable(const char* display)
{
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

void RequestQtPlatform()
{
    const std::string platform =
        ChooseQtPlatform({std::getenv(kQtPlatformVariable), std::getenv("DISPLAY"),
                          std::getenv("WAYLAND_DISPLAY"), XDisplayReachable});
    if (!platform.empty())
        ::setenv(kQtPlatformVariable, platform.c_str(), 1);
}

} // namespace qnd
