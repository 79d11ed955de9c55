#pragma once
// Keeps the keys typed into a window while its text box's input method is
// still being switched on, and hands them back in order once the switch is
// answered.
//
// Under X, Qt hands each key to the input method before any widget sees it;
// a key that arrives before the switch has been answered goes past the input
// method as a Latin letter ("raifうる" for "raifuru" typed the moment the
// window maps). So the keys are taken off the X connection itself, before
// Qt reads them, and later sent back to this program's own window as X
// events: they come round the server again, in the order they were typed,
// and take Qt's usual road through the input method, which is on by then.
// Keys that arrive while copies are on their way back queue behind them,
// so the order holds.
//
// A hold lasts until release() or kLongest, whichever comes first: an input
// method that never answers costs the typist that much once. Elsewhere than
// on X (Wayland hands keys to the input method in the compositor) nothing is
// held.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

#include <xcb/xproto.h>

class QWidget;

namespace qnd {

class KeyHold : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLongest{400};

    // The X window whose keys are held (0 where there is none), asked at
    // each hold: the window may have been made anew since the last one.
    using WindowId = std::function<std::uint32_t()>;
    // Sends a held key back to its window, for this program alone.
    using SendKey = std::function<void(const xcb_key_press_event_t&)>;

    // The keys of the box's top-level window, on the X connection Qt uses.
    explicit KeyHold(QWidget* box);
    KeyHold(WindowId window, SendKey send, QObject* parent = nullptr);
    ~KeyHold() override;

    // Holds the window's keys from now on.
    void hold();
    // Ends the hold and hands the held keys back in order.
    void release();
    bool holding() const { return holding_; }

    // One event off the X connection; true when it was taken.
    bool takeEvent(const xcb_generic_event_t& event);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void sendHeld();

    WindowId windowId_;
    SendKey send_;
    std::uint32_t window_ = 0;
    bool holding_ = false;
    std::deque<xcb_key_press_event_t> held_;
    // Keys sent back and not yet come round again.
    std::deque<xcb_key_press_event_t> underWay_;
    QTimer limit_;
};

} // namespace qnd
