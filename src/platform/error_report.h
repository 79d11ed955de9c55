#pragma once
// The default error report: an error that an operation raises ends at the
// event handler that started it, which shows the error's text in a message
// box and returns, and the program runs on.
//
// Each window owns an ErrorReporter and runs the body of every event handler
// through it. The reporter shows the message box unless it was given another
// sink, which is how tests see a report without a modal loop.

#include <QString>

#include <exception>
#include <functional>
#include <new>
#include <utility>

class QWidget;

namespace qnd {

// A critical message box with an OK button, the text, and the application's
// title as its title; returns when the user closes it.
void ShowErrorReport(QWidget* parent, const QString& text);

class ErrorReporter {
public:
    using Sink = std::function<void(const QString& text)>;

    // Reports by ShowErrorReport over parent.
    explicit ErrorReporter(QWidget* parent);
    // Reports to sink instead.
    explicit ErrorReporter(Sink sink) : sink_(std::move(sink)) {}

    void SetSink(Sink sink) { sink_ = std::move(sink); }
    void Report(const QString& text) const { sink_(text); }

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
            Report(OutOfMemoryText());
        } catch (const std::exception& error) {
            // FileError among them; every message of ours is UTF-8.
            Report(QString::fromUtf8(error.what()));
        } catch (...) {
            Report(UnknownErrorText());
        }
        return false;
    }

private:
    static QString UnknownErrorText();
    static QString OutOfMemoryText();

    Sink sink_;
};

} // namespace qnd
