#pragma once
// The program's application object. Every handler of ours reports what it
// raises (error_report.h); a std::bad_alloc raised inside Qt's own handling
// of an event (a key press that grows the keyword box's text, a paint that
// needs a new glyph) would otherwise unwind through Qt's event dispatch and
// end the program. It ends here: on the window's thread at the
// out-of-memory report given, on any other thread of Qt's as the line on
// stderr, and the event counts as not handled.

#include <QApplication>

#include <functional>

namespace qnd {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    // What reports running out of memory on the window's thread; the line
    // on stderr until it is given. It must not throw.
    void setOutOfMemoryReport(std::function<void()> report);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::function<void()> outOfMemoryReport_;
};

} // namespace qnd
