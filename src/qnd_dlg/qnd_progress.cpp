#include <qnd_dlg/qnd_progress.h>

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

Tfrm_progress::Tfrm_progress(QWidget* parent)
    : SkinnedDialog(parent, kLayout.width, kLayout.height, QLatin1String(kCaption))
{
    lbl_msg_ = new QLabel(this);
    Place(lbl_msg_, kLayout.message);
    lbl_msg_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbl_msg_->setWordWrap(false);
    lbl_msg_->setTextFormat(Qt::PlainText);
    lbl_msg_->setAutoFillBackground(true);

    spb_Cancel_ = MakeSpeedButton(this, kLayout.cancel, QLatin1String(kCancelFace));
    connect(spb_Cancel_, &QAbstractButton::clicked, this, &Tfrm_progress::CancelRequested);
    MakeSkin(QLatin1String(kBackground));
}

void Tfrm_progress::SetMessage(std::string_view message)
{
    const QString text = DialogText(message);
    if (lbl_msg_->text() != text)
        lbl_msg_->setText(text);
}

// QDialog's own Escape would hide the window without a word to the update.
void Tfrm_progress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        emit CancelRequested();
}

// The window stays until the transfer has stopped; whoever runs it hides it.
void Tfrm_progress::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit CancelRequested();
}

} // namespace qnd
