#pragma once
// What the tests of the windows share: the Japanese face they give the
// widgets, and a way to answer a modal dialog.
#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace qnd::test {

// The Japanese user-interface face the windows resolve on the test machine
// (fonts-ipafont-gothic).
inline const QString kFamily = QStringLiteral("IPAPGothic");

// Runs open, which shows a dialog modally and returns when it closes, and
// meanwhile, once the dialog's own event loop has shown it, answer on it.
// An answer that leaves the dialog open fails the test and the dialog is
// closed, so that a fault cannot hang the program. Returns whether the
// answer ran.
inline bool WithModalAnswer(const std::function<void()>& open,
                            const std::function<void(QDialog&)>& answer)
{
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        poll.stop();
        answered = true;
        answer(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open after the answer";
            dialog->done(QDialog::Rejected);
        }
    });
    poll.start(5);
    open();
    return answered;
}

// Key presses as the window system delivers them: to the dialog's window,
// which hands them to whatever holds the focus inside.
inline void PressKey(QDialog& dialog, Qt::Key key)
{
    QTest::keyClick(dialog.windowHandle(), key);
}

} // namespace qnd::test
