// Which window-system platform Quendle asks Qt for, from the environment.
#include <startup/qt_platform.h>

#include <gtest/gtest.h>

namespace {

TEST(ChooseQtPlatform, AsksForXcbOnlyWhenTheUserChoseNothingAndXIsThere)
{
    struct Case {
        const char* qtQpaPlatform;
        const char* display;
        const char* waylandDisplay;
        const char* expected;
    };
    const Case cases[] = {
        // An X session.
        {nullptr, ":0", nullptr, "xcb"},
        // A Wayland session with XWayland: X first (it starts faster and
        // smaller than Qt's Wayland platform), Wayland if X cannot be reached.
        {nullptr, ":0", "wayland-0", "xcb;wayland"},
        {"", ":1", "wayland-0", "xcb;wayland"}, // empty is unset
        // No X display: Qt's own choice.
        {nullptr, nullptr, "wayland-0", ""},
        {nullptr, "", "wayland-0", ""},
        {nullptr, nullptr, nullptr, ""},
        // The user's choice stands.
        {"wayland", ":0", "wayland-0", ""},
        {"offscreen", ":0", nullptr, ""},
        {"xcb", ":0", nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qnd::ChooseQtPlatform({c.qtQpaPlatform, c.display, c.waylandDisplay}), c.expected)
            << "QT_QPA_PLATFORM=" << (c.qtQpaPlatform ? c.qtQpaPlatform : "(unset)")
            << " DISPLAY=" << (c.display ? c.display : "(unset)")
            << " WAYLAND_DISPLAY=" << (c.waylandDisplay ? c.waylandDisplay : "(unset)");
    }
}

bool Reachable(const char*)
{
    return true;
}
bool Unreachable(const char*)
{
    return false;
}

// With both displays set, a dead X display means Wayland straight away, so
// Qt's xcb platform never fails and prints its lines first; X alone is left
// to Qt, which has nothing else to offer.
TEST(ChooseQtPlatform, TakesWaylandAtOnceWhenTheXDisplayCannotBeReached)
{
    EXPECT_EQ(qnd::ChooseQtPlatform({nullptr, ":7", "wayland-0", Unreachable}), "wayland");
    EXPECT_EQ(qnd::ChooseQtPlatform({nullptr, ":0", "wayland-0", Reachable}), "xcb;wayland");
    EXPECT_EQ(qnd::ChooseQtPlatform({nullptr, ":7", nullptr, Unreachable}), "xcb");
    EXPECT_EQ(qnd::ChooseQtPlatform({"xcb", ":7", "wayland-0", Unreachable}), "");
}

TEST(XDisplayReachable, IsFalseForADisplayWithNoServer)
{
    // No X server listens on display 65000's socket or port.
    EXPECT_FALSE(qnd::XDisplayReachable(":65000"));
}

} // namespace
