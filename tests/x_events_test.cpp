// What the platform layer reads off the X connection itself, fed with X
// events as they come off it: the keys held while the input method is
// switched on, and the device position of a press.
#include <platform/device_pointer.h>
#include <platform/key_hold.h>

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstring>
#include <optional>
#include <vector>

namespace qnd {
namespace {

constexpr std::uint32_t kWindow = 0x400007;
constexpr std::uint32_t kOtherWindow = 0x500003;

xcb_key_press_event_t Key(std::uint8_t type, std::uint8_t keycode, std::uint32_t time,
                          std::uint32_t window = kWindow)
{
    xcb_key_press_event_t key;
    std::memset(&key, 0, sizeof key);
    key.response_type = type;
    key.detail = keycode;
    key.time = time;
    key.event = window;
    return key;
}

// As the server hands back what a client sent: with the sent flag.
xcb_key_press_event_t CameRound(xcb_key_press_event_t key)
{
    key.response_type |= 0x80;
    return key;
}

const xcb_generic_event_t& Generic(const xcb_key_press_event_t& key)
{
    return reinterpret_cast<const xcb_generic_event_t&>(key);
}

struct HeldKeys : ::testing::Test {
    std::vector<xcb_key_press_event_t> sent;
    KeyHold hold{[] { return kWindow; },
                 [this](const xcb_key_press_event_t& key) { sent.push_back(key); }};

    std::vector<std::uint8_t> SentKeycodes() const
    {
        std::vector<std::uint8_t> codes;
        for (const xcb_key_press_event_t& key : sent)
            codes.push_back(key.detail);
        return codes;
    }
};

// Keys during the hold wait and go back in order at the release; their own
// copies then reach Qt, while a key typed before the copies are back queues
// behind them rather than overtaking.
TEST_F(HeldKeys, KeysWaitForTheReleaseAndComeBackInTheOrderTyped)
{
    EXPECT_FALSE(hold.takeEvent(Generic(Key(XCB_KEY_PRESS, 27, 1)))) << "no hold yet";

    hold.hold();
    const auto r = Key(XCB_KEY_PRESS, 27, 10);
    const auto rUp = Key(XCB_KEY_RELEASE, 27, 20);
    const auto a = Key(XCB_KEY_PRESS, 38, 30);
    EXPECT_TRUE(hold.takeEvent(Generic(r)));
    EXPECT_TRUE(hold.takeEvent(Generic(rUp)));
    EXPECT_TRUE(hold.takeEvent(Generic(a)));
    EXPECT_FALSE(hold.takeEvent(Generic(Key(XCB_KEY_PRESS, 31, 35, kOtherWindow))))
        << "another window's key";
    EXPECT_TRUE(sent.empty());

    hold.release();
    EXPECT_EQ(SentKeycodes(), (std::vector<std::uint8_t>{27, 27, 38}));
    EXPECT_EQ(sent[1].response_type, XCB_KEY_RELEASE);

    EXPECT_FALSE(hold.takeEvent(Generic(CameRound(r))));
    const auto i = Key(XCB_KEY_PRESS, 31, 40);
    EXPECT_TRUE(hold.takeEvent(Generic(i))) << "a key ahead of the copies still under way";
    EXPECT_EQ(SentKeycodes(), (std::vector<std::uint8_t>{27, 27, 38, 31}));
    EXPECT_FALSE(hold.takeEvent(Generic(CameRound(rUp))));
    EXPECT_FALSE(hold.takeEvent(Generic(CameRound(a))));
    EXPECT_FALSE(hold.takeEvent(Generic(CameRound(i))));

    EXPECT_FALSE(hold.takeEvent(Generic(Key(XCB_KEY_PRESS, 40, 50)))) << "all back: keys pass";
}

TEST_F(HeldKeys, AnUnansweredSwitchHoldsTheKeysNoLongerThanTheLimit)
{
    hold.hold();
    EXPECT_TRUE(hold.takeEvent(Generic(Key(XCB_KEY_PRESS, 27, 10))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hold.holding(); },
                                static_cast<int>(KeyHold::kLongest.count()) * 5));
    EXPECT_EQ(SentKeycodes(), (std::vector<std::uint8_t>{27}));
}

// Device pixels 16 and 17 are logical pixel 8 at a ratio of 2, 44 and 45
// logical 22: rounding would give 9 for 17 and 23 for 45.
TEST(DevicePointer, APressIsOnTheLogicalPixelUnderItsDevicePosition)
{
    constexpr std::uint8_t kXInput = 131;
    DevicePointer pointer([] { return kWindow; }, [] { return 2.0; }, kXInput);

    xcb_input_button_press_event_t xi;
    std::memset(&xi, 0, sizeof xi);
    xi.response_type = XCB_GE_GENERIC;
    xi.extension = kXInput;
    xi.event_type = XCB_INPUT_BUTTON_PRESS;
    xi.time = 1000;
    xi.event = kWindow;
    xi.event_x = 17 << 16;
    xi.event_y = 59 << 16;
    pointer.noteEvent(reinterpret_cast<const xcb_generic_event_t&>(xi));

    xcb_button_press_event_t core;
    std::memset(&core, 0, sizeof core);
    core.response_type = XCB_BUTTON_RELEASE;
    core.time = 1010;
    core.event = kWindow;
    core.event_x = 45;
    core.event_y = 83;
    pointer.noteEvent(reinterpret_cast<const xcb_generic_event_t&>(core));

    const struct {
        QEvent::Type type;
        ulong time;
        std::optional<QPoint> pixel;
    } cases[] = {
        {QEvent::MouseButtonPress, 1000, QPoint(8, 29)},
        {QEvent::MouseButtonDblClick, 1000, QPoint(8, 29)},
        {QEvent::MouseButtonRelease, 1010, QPoint(22, 41)},
        {QEvent::MouseButtonRelease, 1000, std::nullopt}, // no release at that time
        {QEvent::MouseButtonPress, 1020, std::nullopt},   // nor a press
        {QEvent::MouseMove, 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        QMouseEvent mouse(c.type, QPointF(9, 30), QPointF(9, 30), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        mouse.setTimestamp(c.time);
        EXPECT_EQ(pointer.windowPixel(mouse), c.pixel) << c.type << " at " << c.time;
    }
}

// Another window's press, and a ratio with a fraction, give nothing: the
// caller then takes Qt's own position.
TEST(DevicePointer, OnlyItsOwnWindowAtAWholeRatio)
{
    double ratio = 1.5;
    DevicePointer pointer([] { return kWindow; }, [&] { return ratio; }, 0);
    xcb_button_press_event_t core;
    std::memset(&core, 0, sizeof core);
    core.response_type = XCB_BUTTON_PRESS;
    core.time = 5;
    core.event = kWindow;
    core.event_x = 31;
    pointer.noteEvent(reinterpret_cast<const xcb_generic_event_t&>(core));
    core.time = 6;
    core.event = kOtherWindow;
    pointer.noteEvent(reinterpret_cast<const xcb_generic_event_t&>(core));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(5);
    EXPECT_EQ(pointer.windowPixel(press), std::nullopt) << "ratio 1.5";
    ratio = 1.0;
    EXPECT_EQ(pointer.windowPixel(press), QPoint(31, 0));
    press.setTimestamp(6);
    EXPECT_EQ(pointer.windowPixel(press), std::nullopt) << "another window's press";
}

} // namespace
} // namespace qnd
