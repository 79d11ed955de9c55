#include <qnd_sub/qnd_sub.h>

#include <platform/speed_button.h>
#include <qnd_sub/settings_layout.h>

#include <QCheckBox>
#include <QKeyEvent>

#include <utility>

namespace qnd {

namespace {

constexpr const char* kCaption = "config";
constexpr const char* kBackground = ":/artwork/subbase.png";

} // namespace

Tfrm_sub::Tfrm_sub(ApplyConfig applyConfig, const ErrorReporter& reporter, QWidget* parent)
    : SkinnedDialog(parent, kSettingsDialogLayout.width, kSettingsDialogLayout.height,
                    QLatin1String(kCaption))
    , applyConfig_(std::move(applyConfig))
    , reporter_(reporter)
{
    CreateOptionBoxes();
    spb_OK_ = MakeSpeedButton(this, kSettingsDialogLayout.ok, QLatin1String(kOkFace));
    spb_cancel_ = MakeSpeedButton(this, kSettingsDialogLayout.cancel, QLatin1String(kCancelFace));
    connect(spb_OK_, &QAbstractButton::clicked, this, [this] { spb_OKClick(); });
    connect(spb_cancel_, &QAbstractButton::clicked, this, [this] { spb_cancelClick(); });
    FormCreate();
}

// Plain check boxes without a background of their own, so the picture's
// body shows around them.
void Tfrm_sub::CreateOptionBoxes()
{
    std::array<QCheckBox*, 4> boxes{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const OptionBox& option = kSettingsDialogLayout.options[i];
        boxes[i] = new QCheckBox(QString::fromUtf8(option.caption), this);
        Place(boxes[i], option.place);
        if (i > 0)
            setTabOrder(boxes[i - 1], boxes[i]);
    }
    cbx_OnlineUpdate_ = boxes[0];
    cbx_AutoIMEControl_ = boxes[1];
    cbx_AutoFocus_ = boxes[2];
    cbx_noScrollBar_ = boxes[3];
}

// Nothing recreates the dialog's window later, so the region is set once.
void Tfrm_sub::FormCreate()
{
    MakeSkin(QLatin1String(kBackground));
}

std::array<QCheckBox*, 4> Tfrm_sub::OptionBoxes() const
{
    return {cbx_OnlineUpdate_, cbx_AutoIMEControl_, cbx_AutoFocus_, cbx_noScrollBar_};
}

void Tfrm_sub::SetOptions(const ConfigOptions& options)
{
    givenOnlineUpdate_ = options.OnlineUpdate;
    cbx_OnlineUpdate_->setChecked(onlineUpdateAvailable_ && options.OnlineUpdate);
    cbx_AutoIMEControl_->setChecked(options.AutoIMEControl);
    cbx_AutoFocus_->setChecked(options.AutoFocus);
    cbx_noScrollBar_->setChecked(options.noScrollBar);
}

ConfigOptions Tfrm_sub::CheckedOptions() const
{
    return {.OnlineUpdate =
                onlineUpdateAvailable_ ? cbx_OnlineUpdate_->isChecked() : givenOnlineUpdate_,
            .AutoIMEControl = cbx_AutoIMEControl_->isChecked(),
            .AutoFocus = cbx_AutoFocus_->isChecked(),
            .noScrollBar = cbx_noScrollBar_->isChecked()};
}

void Tfrm_sub::SetOnlineUpdateAvailable(bool available)
{
    if (available == onlineUpdateAvailable_)
        return;
    if (!available)
        givenOnlineUpdate_ = cbx_OnlineUpdate_->isChecked();
    onlineUpdateAvailable_ = available;
    cbx_OnlineUpdate_->setEnabled(available);
    cbx_OnlineUpdate_->setChecked(available && givenOnlineUpdate_);
}

// The dialog closes only through OK and Cancel: QDialog's Escape (close) and
// Enter (the default button) are left out. Tab and Space still reach the
// check boxes, which handle them before the key gets here.
void Tfrm_sub::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

// When saving fails, the error has been reported and the dialog stays open
// with the options already in force; Cancel then closes it.
void Tfrm_sub::spb_OKClick()
{
    const bool applied = reporter_.Run([this] { applyConfig_(CheckedOptions()); });
    if (applied)
        accept();
}

void Tfrm_sub::spb_cancelClick()
{
    reject();
}

} // namespace qnd
