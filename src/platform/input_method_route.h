#pragma once
// One way of asking a desktop input method to switch on for the focused text
// box. Each route talks to its input method over D-Bus without waiting: it
// starts an exchange and takes each answer as it comes, on the
// user-interface thread's event loop. An input method that is not there, or
// does not answer, ends the exchange without a word.
#include <QObject>

#include <chrono>

namespace qnd {

class InputMethodRoute : public QObject {
    Q_OBJECT
public:
    // How long an unanswered call is kept before it is given up.
    static constexpr std::chrono::milliseconds kReplyTimeout{2000};

    using QObject::QObject;

    // Starts an exchange that ends in the switch, or joins the one under
    // way.
    virtual void switchOn() = 0;
    // The focus has left the box: no further step is taken. A call already
    // out is not recalled; its answer is dropped.
    virtual void drop() = 0;
    // A call is out without an answer, or a next step is due.
    virtual bool busy() const = 0;

signals:
    // The exchange is over: the input method answered the switch, or there
    // was nobody to ask, or it was given up. An exchange that waits for the
    // input method to make its engine ends only when it has switched.
    void ended();
};

} // namespace qnd
