#pragma once
// The logical pixel under the pointer at a button press or release, from the
// window system's device position.
//
// Qt's widgets get the pointer position rounded to the nearest logical pixel:
// at a device pixel ratio of 2 a press on the right or lower half of a
// logical pixel lands on the next one (device x 17 becomes logical 9, not 8),
// so a hit area's edge moves by half a logical pixel. Under X each button
// event of a window carries its device position; a DevicePointer on a
// top-level window keeps those of the window's last presses and releases,
// and ButtonPixel() takes the logical pixel from the one the event in hand
// is. Elsewhere, and at a ratio with a fraction, the position Qt gives
// is used as it is.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include <xcb/xproto.h>

class QMouseEvent;
class QWidget;

namespace qnd {

class DevicePointer : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // The X window the events belong to (0 where there is none), and the
    // window's device pixel ratio.
    using WindowId = std::function<std::uint32_t()>;
    using Ratio = std::function<double()>;

    // Follows the top-level window's button events on Qt's X connection.
    // Once a window; the window owns it.
    static void Follow(QWidget* window);
    // The one following this top-level window, if any.
    static const DevicePointer* Of(const QWidget* window);

    // xinputOpcode is the major opcode of the X input extension on the
    // connection, whose events Qt's X platform takes the pointer from.
    DevicePointer(WindowId window, Ratio ratio, std::uint8_t xinputOpcode,
                  QObject* parent = nullptr);
    ~DevicePointer() override;

    // One event off the X connection; never taken from Qt.
    void noteEvent(const xcb_generic_event_t& event);
    // The logical pixel, in the window's coordinates, of the press or
    // release the event is, when it is one of those noted.
    std::optional<QPoint> windowPixel(const QMouseEvent& event) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Qt may take in several X events before it hands the first to the
    // widget (a double click's two presses, say); the last few are kept.
    static constexpr std::size_t kKept = 8;

private:
    struct Button {
        bool press = false;
        std::uint32_t time = 0;
        QPoint device;
    };
    void note(bool press, std::uint32_t window, std::uint32_t time, QPoint device);

    WindowId windowId_;
    Ratio ratio_;
    std::uint8_t xinputOpcode_;
    std::deque<Button> noted_; // the newest last
};

// The logical pixel, in the widget's coordinates, that a mouse event falls
// on: for a press or release the one under the pointer's device position
// where the widget's window is followed (above), else the floor of the
// event's position.
QPoint ButtonPixel(const QWidget* widget, const QMouseEvent& event);

} // namespace qnd
