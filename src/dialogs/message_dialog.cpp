#include <dialogs/message_dialog.h>

#include <look/dialog_layout.h>
#include <platform/speed_button.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>

namespace qnd {

namespace {

constexpr const char* kCaption = "frm_dlg";
constexpr const char* kInitialMessage = "lbl_msg";
constexpr const char* kBackground = ":/artwork/dlgbase.png";
// What a reader calls the dialog; its message is the alert's description.
constexpr const char* kAccessibleName = "Quendle";

// The characters the dialog answers to, as a key press delivers them.
constexpr int kEnterCharacter = 13;
constexpr int kEscapeCharacter = 27;
constexpr int kNoCharacter = 0;

// Enter and Escape by their keys, since the text of the keypad's Enter and
// of a modified key varies; any other key by the character it types.
int CharacterOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnterCharacter;
    case Qt::Key_Escape:
        return kEscapeCharacter;
    default:
        return event.text().isEmpty() ? kNoCharacter : event.text().front().unicode();
    }
}

// The dialog is an alert to a reader, as a message box is.
QAccessibleInterface* MakeAlertInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("qnd::MessageDialog") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    return nullptr;
}

void InstallAlertAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(MakeAlertInterface);
        return true;
    }();
    (void)installed;
}

} // namespace

MessageDialog::MessageDialog(QWidget* parent)
    : SkinnedDialog(parent, kMessageDialogLayout.width, kMessageDialogLayout.height,
                    QLatin1String(kCaption))
{

    messageLabel_ = new QLabel(QLatin1String(kInitialMessage), this);
    const ControlPlace& message = kMessageDialogLayout.message;
    Place(messageLabel_, message);
    messageLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageLabel_->setWordWrap(false);
    messageLabel_->setTextFormat(Qt::PlainText);
    // In the dialog's colour, the same as the picture's body under it.
    messageLabel_->setAutoFillBackground(true);

    okButton_ = MakeSpeedButton(this, kMessageDialogLayout.ok, QLatin1String(kOkFace));
    cancelButton_ = MakeSpeedButton(this, kMessageDialogLayout.cancel, QLatin1String(kCancelFace));
    okButton_->setAccessibleName(QLatin1String(kOkCaption));
    cancelButton_->setAccessibleName(QLatin1String(kCancelCaption));
    InstallAlertAccessibility();
    setAccessibleName(QLatin1String(kAccessibleName));
    connect(okButton_, &QAbstractButton::clicked, this, [this] { answerOk(); });
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { answerCancel(); });

    setUp();
}

void MessageDialog::setUp()
{
    makeSkin(QLatin1String(kBackground));
}

// The result is preset, so every way of closing but OK reads as Cancel;
// QDialog's own result is not looked at.
DialogAnswer MessageDialog::showMessage(std::string_view message, MessageKind /*kind*/,
                                        ButtonSet buttons)
{
    answer_ = DialogAnswer::Cancel;
    messageLabel_->setText(DialogText(message));
    setAccessibleDescription(messageLabel_->text());
    cancelButton_->setVisible(ShowsCancel(buttons));
    exec();
    return answer_;
}

// A reader is told the alert as it shows, with its message.
void MessageDialog::showEvent(QShowEvent* event)
{
    SkinnedDialog::showEvent(event);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// The buttons take no focus, so every key comes here. QDialog's own handling
// is left out: its Escape would close without going through Cancel, and its
// Enter would look for a default button.
void MessageDialog::keyPressEvent(QKeyEvent* event)
{
    answerKey(CharacterOf(*event));
}

// Escape works also while Cancel is hidden.
void MessageDialog::answerKey(int character)
{
    if (character == kEnterCharacter)
        answerOk();
    else if (character == kEscapeCharacter)
        answerCancel();
}

void MessageDialog::answerOk()
{
    answer_ = DialogAnswer::Ok;
    close();
}

void MessageDialog::answerCancel()
{
    answer_ = DialogAnswer::Cancel;
    close();
}

} // namespace qnd
