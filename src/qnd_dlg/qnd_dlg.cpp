#include <qnd_dlg/qnd_dlg.h>

#include <platform/speed_button.h>
#include <qnd_dlg/dialog_layout.h>

#include <QKeyEvent>
#include <QLabel>

namespace qnd {

namespace {

constexpr const char* kCaption = "frm_dlg";
constexpr const char* kInitialMessage = "lbl_msg";
constexpr const char* kBackground = ":/artwork/dlgbase.png";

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

} // namespace

Tfrm_dlg::Tfrm_dlg(QWidget* parent)
    : SkinnedDialog(parent, kMessageDialogLayout.width, kMessageDialogLayout.height,
                    QLatin1String(kCaption))
{

    lbl_msg_ = new QLabel(QLatin1String(kInitialMessage), this);
    const ControlPlace& message = kMessageDialogLayout.message;
    Place(lbl_msg_, message);
    lbl_msg_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbl_msg_->setWordWrap(false);
    lbl_msg_->setTextFormat(Qt::PlainText);
    // In the dialog's colour, the same as the picture's body under it.
    lbl_msg_->setAutoFillBackground(true);

    spb_OK_ = MakeSpeedButton(this, kMessageDialogLayout.ok, QLatin1String(kOkFace));
    spb_Cancel_ = MakeSpeedButton(this, kMessageDialogLayout.cancel, QLatin1String(kCancelFace));
    connect(spb_OK_, &QAbstractButton::clicked, this, [this] { spb_OKClick(); });
    connect(spb_Cancel_, &QAbstractButton::clicked, this, [this] { spb_CancelClick(); });

    FormCreate();
}

void Tfrm_dlg::FormCreate()
{
    MakeSkin(QLatin1String(kBackground));
}

// The result is preset, so every way of closing but OK reads as Cancel;
// QDialog's own result is not looked at.
DialogAnswer Tfrm_dlg::Execute(std::string_view message, MessageKind /*kind*/, ButtonSet buttons)
{
    dialogResult_ = DialogAnswer::Cancel;
    lbl_msg_->setText(DialogText(message));
    spb_Cancel_->setVisible(ShowsCancel(buttons));
    exec();
    return dialogResult_;
}

// The buttons take no focus, so every key comes here. QDialog's own handling
// is left out: its Escape would close without going through Cancel, and its
// Enter would look for a default button.
void Tfrm_dlg::keyPressEvent(QKeyEvent* event)
{
    FormKeyPress(CharacterOf(*event));
}

// Escape works also while Cancel is hidden.
void Tfrm_dlg::FormKeyPress(int character)
{
    if (character == kEnterCharacter)
        spb_OKClick();
    else if (character == kEscapeCharacter)
        spb_CancelClick();
}

void Tfrm_dlg::spb_OKClick()
{
    dialogResult_ = DialogAnswer::Ok;
    close();
}

void Tfrm_dlg::spb_CancelClick()
{
    dialogResult_ = DialogAnswer::Cancel;
    close();
}

} // namespace qnd
