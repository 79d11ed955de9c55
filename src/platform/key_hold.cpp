#include <platform/key_hold.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace qnd {

namespace {

// Set in the type of an event that a client sent rather than the server made.
constexpr std::uint8_t kSentFlag = 0x80;

bool SameKey(const xcb_key_press_event_t& a, const xcb_key_press_event_t& b)
{
    return (a.response_type & ~kSentFlag) == (b.response_type & ~kSentFlag) &&
           a.detail == b.detail && a.time == b.time && a.state == b.state && a.event == b.event;
}

std::uint32_t TopLevelWindowId(const QWidget* box)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    const QWidget* top = box->window();
    return top->windowHandle() != nullptr ? static_cast<std::uint32_t>(top->internalWinId()) : 0;
}

// With no event mask the server gives the event only to the client that made
// the window, this program: no other client sees the keys twice.
void SendToOwnWindow(const xcb_key_press_event_t& key)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr)
        return;
    xcb_connection_t* connection = x11->connection();
    xcb_send_event(connection, false, key.event, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&key));
    xcb_flush(connection);
}

} // namespace

KeyHold::KeyHold(QWidget* box)
    : KeyHold([box] { return TopLevelWindowId(box); }, SendToOwnWindow, box)
{
}

KeyHold::KeyHold(WindowId window, SendKey send, QObject* parent)
    : QObject(parent)
    , windowId_(std::move(window))
    , send_(std::move(send))
{
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
        if (holding_)
            release();
        else
            underWay_.clear(); // the window went away before they came back
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

KeyHold::~KeyHold()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void KeyHold::hold()
{
    if (holding_)
        return;
    window_ = windowId_();
    if (window_ == 0)
        return;
    holding_ = true;
    limit_.start(kLongest);
}

void KeyHold::release()
{
    if (!holding_)
        return;
    holding_ = false;
    sendHeld();
    // The copies come round within a round trip to the server; the timer
    // only forgets any that never do.
    limit_.start(kLongest);
}

void KeyHold::sendHeld()
{
    while (!held_.empty()) {
        xcb_key_press_event_t key = held_.front();
        held_.pop_front();
        key.response_type &= ~kSentFlag;
        underWay_.push_back(key);
        send_(key);
    }
}

bool KeyHold::takeEvent(const xcb_generic_event_t& event)
{
    const std::uint8_t type = event.response_type & ~kSentFlag;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    if (!holding_ && underWay_.empty())
        return false;
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (key.event != window_)
        return false;
    if ((event.response_type & kSentFlag) != 0 && !underWay_.empty() &&
        SameKey(underWay_.front(), key)) {
        underWay_.pop_front(); // come round: on to Qt and the input method
        return false;
    }
    held_.push_back(key);
    if (!holding_)
        sendHeld();
    return true;
}

bool KeyHold::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    return takeEvent(*static_cast<const xcb_generic_event_t*>(message));
}

} // namespace qnd
