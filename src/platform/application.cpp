/*
 * Delivers events through Qt and turns a std::bad_alloc escaping a handler into a report and a
 * false result; other exceptions pass through.
 */
#include <platform/application.h>

#include <platform/error_report.h>

#include <QThread>

#include <new>
#include <utility>

namespace qnd {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
}

void Application::setOutOfMemoryReport(std::function<void()> report)
{
    outOfMemoryReport_ = std::move(report);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // An empty callback, or a thread other than this object's, falls back to stderr.
        if (outOfMemoryReport_ && QThread::currentThread() == thread())
            outOfMemoryReport_();
        else
            WriteOutOfMemoryLine();
    }
    return false;
}

} // namespace qnd
