/*
 * Matches Qt mouse events to the X button events behind them, to recover the device position
 * before rounding. The native event filter passes X events to noteEvent, which decodes core and
 * input extension buttons into a short queue. windowPixel later searches that queue by kind and
 * timestamp, so the X event must have been noted before the widget asks. ButtonPixel starts from
 * the widget's side and falls back to Qt's position when no match is usable.
 */
#include <platform/device_pointer.h>

#include <platform/pointer.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace qnd {

namespace {

constexpr std::uint8_t kSentFlag = 0x80;

// A device coordinate of the input extension: 16.16 fixed point.
int WholeDevicePixel(xcb_input_fp1616_t value)
{
    // Floor rather than truncation keeps positions left of or above the window negative: a raw
    // -32768 is -0.5 and gives -1, not 0.
    return static_cast<int>(std::floor(value / 65536.0));
}

int FloorDivide(int value, int divisor)
{
    // Plain division would round -1 / 2 to 0; this gives -((1 + 2 - 1) / 2) = -1. The divisor must
    // be positive.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

xcb_connection_t* XConnection()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace

void DevicePointer::Follow(QWidget* window)
{
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr || Of(window) != nullptr)
        return;
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    // Opcode 0 stands for no input extension and makes noteEvent skip generic events. The reply
    // belongs to xcb's cache and must not be freed.
    const std::uint8_t opcode = xinput != nullptr && xinput->present ? xinput->major_opcode : 0;
    new DevicePointer(
        [window] {
            // Asked afresh for each button event, since the native window may be created after
            // Follow; reading internalWinId does not create it.
            return window->windowHandle() != nullptr
                       ? static_cast<std::uint32_t>(window->internalWinId())
                       : 0;
        },
        [window] { return window->devicePixelRatioF(); }, opcode, window);
}

const DevicePointer* DevicePointer::Of(const QWidget* window)
{
    return window->findChild<DevicePointer*>(QString(), Qt::FindDirectChildrenOnly);
}

DevicePointer::DevicePointer(WindowId window, Ratio ratio, std::uint8_t xinputOpcode,
                             QObject* parent)
    : QObject(parent)
    , windowId_(std::move(window))
    , ratio_(std::move(ratio))
    , xinputOpcode_(xinputOpcode)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

DevicePointer::~DevicePointer()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void DevicePointer::note(bool press, std::uint32_t window, std::uint32_t time, QPoint device)
{
    // Without the zero test, an event with window 0 would match while the followed window has no
    // native id yet.
    if (window == 0 || window != windowId_())
        return;
    if (noted_.size() == kKept)
        noted_.pop_front();
    noted_.push_back({press, time, device});
}

// Qt's X platform takes the pointer from the input extension's events where
// the server has it, else from the core ones; both are read.
void DevicePointer::noteEvent(const xcb_generic_event_t& event)
{
    // The top bit marks events sent by another client; masking it leaves the plain type to
    // compare.
    const std::uint8_t type = event.response_type & ~kSentFlag;
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
        const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
        note(type == XCB_BUTTON_PRESS, button.event, button.time, {button.event_x, button.event_y});
        return;
    }
    if (type != XCB_GE_GENERIC || xinputOpcode_ == 0)
        return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    // Event type numbers are local to an extension, so the opcode has to match before they mean
    // anything.
    if (generic.extension != xinputOpcode_ || (generic.event_type != XCB_INPUT_BUTTON_PRESS &&
                                               generic.event_type != XCB_INPUT_BUTTON_RELEASE))
        return;
    const auto& button = reinterpret_cast<const xcb_input_button_press_event_t&>(event);
    note(generic.event_type == XCB_INPUT_BUTTON_PRESS, button.event, button.time,
         {WholeDevicePixel(button.event_x), WholeDevicePixel(button.event_y)});
}

std::optional<QPoint> DevicePointer::windowPixel(const QMouseEvent& event) const
{
    // A double click's second press comes to the widget as a press and
    // then as a double click, both from the one X event.
    const QEvent::Type type = event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return std::nullopt;
    const bool press = type != QEvent::MouseButtonRelease;
    // Searched from the newest, so the latest of several entries with the same kind and time wins.
    const auto found = std::find_if(noted_.rbegin(), noted_.rend(), [&](const Button& button) {
        return button.press == press && button.time == event.timestamp();
    });
    const double ratio = ratio_();
    const int whole = static_cast<int>(std::lround(ratio));
    // A ratio of 1.5 rounds to 2 and is refused because the two differ; the test below 1 also
    // rules out dividing by zero.
    if (found == noted_.rend() || whole < 1 || ratio != whole)
        return std::nullopt;
    return QPoint(FloorDivide(found->device.x(), whole), FloorDivide(found->device.y(), whole));
}

bool DevicePointer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType == "xcb_generic_event_t")
        noteEvent(*static_cast<const xcb_generic_event_t*>(message));
    return false;
}

QPoint ButtonPixel(const QWidget* widget, const QMouseEvent& event)
{
    const QWidget* window = widget->window();
    if (const DevicePointer* pointer = DevicePointer::Of(window)) {
        // The pixel is relative to the window: (30, 12) in a widget placed at (20, 10) becomes
        // (10, 2).
        if (const std::optional<QPoint> pixel = pointer->windowPixel(event))
            return *pixel - widget->mapTo(window, QPoint(0, 0));
    }
    return PointerPixel(event.position());
}

} // namespace qnd
