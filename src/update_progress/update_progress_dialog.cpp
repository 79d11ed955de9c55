#include <update_progress/update_progress_dialog.h>

#include <platform/speed_button.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

namespace qnd {

namespace {

// The message dialog's picture and places; the lone CANCEL stands where a
// lone OK would.
struct ProgressLayout {
    int width = 330;
    int height = 120;
    ControlPlace message{16, 46, 297, 41};
    ControlPlace cancel{120, 92, 90, 13};
};
constexpr ProgressLayout kLayout{};

constexpr const char* kCaption = "frm_progress";
constexpr const char* kBackground = ":/artwork/dlgbase.png";

} // namespace

UpdateProgressDialog::UpdateProgressDialog(QWidget* parent)
    : SkinnedDialog(parent, kLayout.width, kLayout.height, QLatin1String(kCaption))
{
    messageLabel_ = new QLabel(this);
    Place(messageLabel_, kLayout.message);
    messageLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageLabel_->setWordWrap(false);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setAutoFillBackground(true);

    cancelButton_ = MakeSpeedButton(this, kLayout.cancel, QLatin1String(kCancelFace));
    connect(cancelButton_, &QAbstractButton::clicked, this, &UpdateProgressDialog::cancelRequested);
    makeSkin(QLatin1String(kBackground));
}

void UpdateProgressDialog::setMessage(std::string_view message)
{
    const QString text = DialogText(message);
    if (messageLabel_->text() != text)
        messageLabel_->setText(text);
}

// QDialog's own Escape would hide the window without a word to the update.
void UpdateProgressDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        emit cancelRequested();
}

// The window stays until the transfer has stopped; whoever runs it hides it.
void UpdateProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit cancelRequested();
}

} // namespace qnd
