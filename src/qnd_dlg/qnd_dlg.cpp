#include <qnd_dlg/qnd_dlg.h>

#include <carddata/cp932.h>
#include <platform/speed_button.h>
#include <qnd_dlg/dialog_layout.h>

#include <QKeyEvent>
#include <QLabel>

namespace qnd {

namespace {

constexpr const MessageDialogLayout& kLayout = kMessageDialogLayout;

constexpr const char* kCaption = "frm_dlg";
constexpr const char* kInitialMessage = "lbl_msg";
constexpr const char* kBackground = ":/artwork/dlgbase.png";

constexpr std::uint16_t kResultOk = 1;
constexpr std::uint16_t kResultCancel = 2;
constexpr std::uint16_t kCancelButtonFlag = 1U << 3;

// The characters the dialog answers to, as a key press delivers them.
constexpr int kEnterCharacter = 13;
constexpr int kEscapeCharacter = 27;
constexpr int kNoCharacter = 0;

// The label breaks lines at a line feed; our messages end their lines with
// CR LF.
QString MessageText(std::string_view sjis)
{
    QString text = QString::fromUtf8(ToUtf8(sjis));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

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
    : SkinnedDialog(parent, kLayout.width, kLayout.height, QLatin1String(kCaption))
{

    lbl_msg_ = new QLabel(QLatin1String(kInitialMessage), this);
    const ControlPlace& message = kLayout.message;
    Place(lbl_msg_, message);
    lbl_msg_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbl_msg_->setWordWrap(false);
    lbl_msg_->setTextFormat(Qt::PlainText);
    // In the dialog's colour, the same as the picture's body under it.
    lbl_msg_->setAutoFillBackground(true);

    spb_OK_ = MakeSpeedButton(this, kLayout.ok, QLatin1String(kOkFace));
    spb_Cancel_ = MakeSpeedButton(this, kLayout.cancel, QLatin1String(kCancelFace));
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
std::uint16_t Tfrm_dlg::Execute(std::string_view message, int /*kind*/, std::uint16_t buttons)
{
    dialogResult_ = kResultCancel;
    lbl_msg_->setText(MessageText(message));
    spb_Cancel_->setVisible((buttons & kCancelButtonFlag) != 0);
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
    dialogResult_ = kResultOk;
    close();
}

void Tfrm_dlg::spb_CancelClick()
{
    dialogResult_ = kResultCancel;
    close();
}

} // namespace qnd
