#include <update_progress/update_progress_dialog.h>

#include <look/dialog_layout.h>
#include <platform/speed_button.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

namespace qnd {

namespace {

constexpr const char* kCaption = "frm_progress";
constexpr const char* kBackground = ":/artwork/dlgbase.png";
// What a reader calls the window; its text is the window's description.
constexpr const char* kAccessibleName = "Quendle";

} // namespace

UpdateProgressDialog::UpdateProgressDialog(QWidget* parent)
    : SkinnedDialog(parent, kProgressDialogLayout.width, kProgressDialogLayout.height,
                    QLatin1String(kCaption))
{
    messageLabel_ = new QLabel(this);
    Place(messageLabel_, kProgressDialogLayout.message);
    messageLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageLabel_->setWordWrap(false);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setAutoFillBackground(true);

    cancelButton_ = MakeSpeedButton(this, kProgressDialogLayout.cancel, QLatin1String(kCancelFace));
    cancelButton_->setAccessibleName(QLatin1String(kCancelCaption));
    setAccessibleName(QLatin1String(kAccessibleName));
    connect(cancelButton_, &QAbstractButton::clicked, this, &UpdateProgressDialog::cancelRequested);
    makeSkin(QLatin1String(kBackground));
}

void UpdateProgressDialog::setMessage(std::string_view message)
{
    const QString text = DialogText(message);
    if (messageLabel_->text() == text)
        return;
    messageLabel_->setText(text);
    // Told to a reader as a change of the window's description.
    setAccessibleDescription(text);
}

// QDialog's own Escape would hide the window without a word to the update.
void UpdateProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // The base class is not called, so other keys reaching the dialog do nothing, Enter included.
    if (event->key() == Qt::Key_Escape)
        emit cancelRequested();
}

// The window stays until the transfer has stopped; whoever runs it hides it.
void UpdateProgressDialog::closeEvent(QCloseEvent* event)
{
    // An ignored close event leaves the window open, and closing it again just repeats the
    // request.
    event->ignore();
    emit cancelRequested();
}

} // namespace qnd
