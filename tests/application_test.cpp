// The application object: a std::bad_alloc that leaves an event handler
// inside Qt's dispatch, where no handler of ours reported it, ends at the
// application object's report and the loop goes on. Before, it unwound
// through Qt's event loop and ended the program.
#include <platform/application.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace qnd {
namespace {

class ThrowsOnEvent : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::bad_alloc();
        return QObject::event(event);
    }
};

TEST(Application, NoMemoryInsideQtsDispatchIsReportedAndTheLoopGoesOn)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "application_test";
    char* argv[] = {name, nullptr};
    Application application(argc, argv);
    int reports = 0;
    application.setOutOfMemoryReport([&] { ++reports; });

    ThrowsOnEvent receiver;
    QEvent sent(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &sent));
    EXPECT_EQ(reports, 1);

    // Posted, it comes through the event loop itself, which runs on.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    bool after = false;
    QMetaObject::invokeMethod(
        &application, [&] { after = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(after);
}

} // namespace
} // namespace qnd
