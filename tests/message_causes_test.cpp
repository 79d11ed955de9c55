// The no-response message with each cause on its second line, as the
// message dialog shows it: both lines drawn, and all of their ink inside the
// message's box, without touching its sides (a line too wide would be cut
// there). Built twice: at scale 1 and at QT_SCALE_FACTOR=2.
#include <dialogs/message_dialog.h>
#include <update/online_update.h>

#include "support/pixels.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace qnd {
namespace {

// What the dialog shows for message, in device pixels.
QImage Shown(MessageDialog& dialog, const std::string& message)
{
    QImage shown;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.grab().toImage();
        dialog.close();
    });
    dialog.showMessage(message, MessageKind::Failure, ButtonSet::Ok);
    return shown;
}

TEST(MessageCauses, EachCauseFitsTheMessageBoxOnASecondLine)
{
    MessageDialog dialog;
    const QImage bare = Shown(dialog, "");
    ASSERT_FALSE(bare.isNull());
    const int ratio = static_cast<int>(bare.devicePixelRatio());
    const QRect label = dialog.messageLabel()->geometry();
    const QRect box(label.topLeft() * ratio, label.size() * ratio);
    const int line = QFontMetrics(dialog.messageLabel()->font()).lineSpacing() * ratio;
    ASSERT_LE(2 * line, box.height()) << "two lines do not fit the box's height";

    for (FailureCause cause :
         {FailureCause::Certificate, FailureCause::Mismatch, FailureCause::BadSignature,
          FailureCause::Cut, FailureCause::NoAnswer}) {
        SCOPED_TRACE(static_cast<int>(cause));
        const auto message = MessageForResult(UpdateResult::NoResponse, cause);
        ASSERT_TRUE(message.has_value());
        const QImage shown = Shown(dialog, message->text);
        ASSERT_EQ(shown.size(), bare.size());
        QRect ink;
        QRect secondLine;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (test::PixelAt(shown, x, y) == test::PixelAt(bare, x, y))
                    continue;
                ink |= QRect(x, y, 1, 1);
                if (y >= box.top() + line)
                    secondLine |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_FALSE(secondLine.isEmpty()) << "no second line";
        EXPECT_TRUE(box.contains(ink)) << "ink outside the box";
        EXPECT_GT(ink.left(), box.left()) << "the text reaches the box's left side";
        EXPECT_LT(ink.right(), box.right()) << "the text reaches the box's right side";
        EXPECT_LT(ink.bottom(), box.top() + 2 * line) << "ink below the second line";
    }
}

} // namespace
} // namespace qnd
