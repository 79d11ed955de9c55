#include <dialogs/settings_dialog.h>

#include <look/settings_dialog_layout.h>
#include <platform/speed_button.h>

#include <QCheckBox>
#include <QKeyEvent>

#include <utility>

namespace qnd {

namespace {

constexpr const char* kCaption = "config";
constexpr const char* kBackground = ":/artwork/subbase.png";

} // namespace

SettingsDialog::SettingsDialog(ApplyOptions applyOptions, const ErrorReporter& reporter,
                               QWidget* parent)
    : SkinnedDialog(parent, kSettingsDialogLayout.width, kSettingsDialogLayout.height,
                    QLatin1String(kCaption))
    , applyOptions_(std::move(applyOptions))
    , reporter_(reporter)
{
    createOptionBoxes();
    okButton_ = MakeSpeedButton(this, kSettingsDialogLayout.ok, QLatin1String(kOkFace));
    cancelButton_ = MakeSpeedButton(this, kSettingsDialogLayout.cancel, QLatin1String(kCancelFace));
    okButton_->setAccessibleName(QLatin1String(kOkCaption));
    cancelButton_->setAccessibleName(QLatin1String(kCancelCaption));
    connect(okButton_, &QAbstractButton::clicked, this, [this] { applyAndClose(); });
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { closeUnchanged(); });
    setUp();
}

// Plain check boxes without a background of their own, so the picture's
// body shows around them.
void SettingsDialog::createOptionBoxes()
{
    std::array<QCheckBox*, 4> boxes{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const OptionBox& option = kSettingsDialogLayout.options[i];
        boxes[i] = new QCheckBox(QString::fromUtf8(option.caption), this);
        Place(boxes[i], option.place);
        if (i > 0)
            setTabOrder(boxes[i - 1], boxes[i]);
    }
    onlineUpdateBox_ = boxes[0];
    autoImeControlBox_ = boxes[1];
    autoFocusBox_ = boxes[2];
    noScrollBarBox_ = boxes[3];
}

// Nothing recreates the dialog's window later, so the region is set once.
void SettingsDialog::setUp()
{
    makeSkin(QLatin1String(kBackground));
}

std::array<QCheckBox*, 4> SettingsDialog::optionBoxes() const
{
    return {onlineUpdateBox_, autoImeControlBox_, autoFocusBox_, noScrollBarBox_};
}

void SettingsDialog::setOptions(const ConfigOptions& options)
{
    givenOnlineUpdate_ = options.onlineUpdate;
    onlineUpdateBox_->setChecked(onlineUpdateAvailable_ && options.onlineUpdate);
    autoImeControlBox_->setChecked(options.autoImeControl);
    autoFocusBox_->setChecked(options.autoFocus);
    noScrollBarBox_->setChecked(options.noScrollBar);
}

ConfigOptions SettingsDialog::checkedOptions() const
{
    return {.onlineUpdate =
                onlineUpdateAvailable_ ? onlineUpdateBox_->isChecked() : givenOnlineUpdate_,
            .autoImeControl = autoImeControlBox_->isChecked(),
            .autoFocus = autoFocusBox_->isChecked(),
            .noScrollBar = noScrollBarBox_->isChecked()};
}

void SettingsDialog::setOnlineUpdateAvailable(bool available)
{
    if (available == onlineUpdateAvailable_)
        return;
    if (!available)
        givenOnlineUpdate_ = onlineUpdateBox_->isChecked();
    onlineUpdateAvailable_ = available;
    onlineUpdateBox_->setEnabled(available);
    onlineUpdateBox_->setChecked(available && givenOnlineUpdate_);
}

// Return and Enter answer as OK, Escape as CANCEL, as in the message dialog:
// OK and CANCEL take no focus, so without these keys the keyboard could not
// leave the dialog. QDialog's own handling is left out (its Escape closes
// without going through CANCEL, its Enter looks for a default button). Tab
// and Space reach the check boxes, which handle them before the key gets here.
void SettingsDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        applyAndClose();
        break;
    case Qt::Key_Escape:
        closeUnchanged();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

// When saving fails, the error has been reported and the dialog stays open
// with the options already in force; Cancel then closes it.
void SettingsDialog::applyAndClose()
{
    const bool applied = reporter_.Run([this] { applyOptions_(checkedOptions()); });
    if (applied)
        accept();
}

void SettingsDialog::closeUnchanged()
{
    reject();
}

} // namespace qnd
