#pragma once
// The default error report: an error that an operation raises ends at the
// event handler that started it, which shows the error's text in a message
// box and returns, and the program runs on.
//
// Each window owns an ErrorReporter and runs the body of every event handler
// through it. The reporter shows the message box unless it was given another
// sink, which is how tests see a report without a modal loop.
//
// Running out of memory is reported apart: by then a new message box may
// not be had, so its box is made with the reporter, and a block of address
// space held since then is given back just before the box is shown. Should
// even that fail, the text goes to stderr. Either way the report never
// throws and the program goes on.

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>

class QWidget;

namespace qnd {

// A critical message box with an OK button, the text, and the application's
// title as its title; returns when the user closes it.
void ShowErrorReport(QWidget* parent, const QString& text);

class OutOfMemoryNotice;

class ErrorReporter {
public:
    using Sink = std::function<void(const QString& text)>;

    // Reports by ShowErrorReport over parent; the out-of-memory box is made
    // here, over parent too.
    explicit ErrorReporter(QWidget* parent);
    // Reports to sink instead, the out-of-memory text included.
    explicit ErrorReporter(Sink sink);
    ~ErrorReporter();
    ErrorReporter(const ErrorReporter&) = delete;
    ErrorReporter& operator=(const ErrorReporter&) = delete;

    // From then on every report goes to sink, the out-of-memory one too.
    void SetSink(Sink sink);
    // A report that finds no memory for itself ends as ReportOutOfMemory.
    void Report(const QString& text) const noexcept;
    // The box made in advance, shown without a modal loop of its own; once
    // while it is open.
    void ReportOutOfMemory() const noexcept;

    // Runs f; an exception it raises is reported once and goes no further,
    // since it must not unwind through Qt's event dispatch. Returns true when
    // f ran to its end.
    template <typename F>
    bool Run(F&& f) const
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::bad_alloc&) {
            // The library's own text ("std::bad_alloc") tells a user nothing.
            ReportOutOfMemory();
        } catch (const std::exception& error) {
            // FileError among them; every message of ours is UTF-8.
            ReportText([&] { return QString::fromUtf8(error.what()); });
        } catch (...) {
            ReportText([] { return UnknownErrorText(); });
        }
        return false;
    }

private:
    static QString UnknownErrorText();
    // Makes the text and reports it; no memory for the text is reported as
    // such.
    template <typename MakeText>
    void ReportText(MakeText&& makeText) const noexcept
    {
        try {
            Report(makeText());
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory();
        }
    }

    Sink sink_;
    QString outOfMemoryText_; // made with the reporter
    std::unique_ptr<OutOfMemoryNotice> notice_;
};

// The last stop: the out-of-memory text as one line on stderr, written
// without allocating.
void WriteOutOfMemoryLine() noexcept;

} // namespace qnd
