#pragma once
// The skinned settings dialog with the four options the lamps do not
// switch.
#include <dialogs/skinned_dialog.h>
#include <platform/error_report.h>
#include <settings/settings.h>

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>

class QCheckBox;

namespace qnd {

class SpeedButton;

class SettingsDialog : public SkinnedDialog {
    Q_OBJECT
public:
    // The main window's applyOptions: stores, applies and saves the four
    // options. It may throw (the settings file cannot be written); the
    // dialog then reports the error through reporter and stays open.
    using ApplyOptions = std::function<void(const ConfigOptions& options)>;

    SettingsDialog(ApplyOptions applyOptions, const ErrorReporter& reporter,
                   QWidget* parent = nullptr);

    // Checks each box as its option says.
    void setOptions(const ConfigOptions& options);
    // What the boxes show now; OK hands this to applyOptions.
    ConfigOptions checkedOptions() const;
    // In a program without an update server the online update box is shown
    // disabled and unchecked, and OK hands back the OnlineUpdate value
    // setOptions gave, so the setting in qnd.ini stays as it was.
    void setOnlineUpdateAvailable(bool available);

    // What the dialog shows, for tests: the boxes OnlineUpdate,
    // AutoIMEControl, AutoFocus, noScrollBar, which is also their tab order.
    std::array<QCheckBox*, 4> optionBoxes() const;
    SpeedButton* okButton() const { return okButton_; }
    SpeedButton* cancelButton() const { return cancelButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUp();
    void createOptionBoxes();
    void applyAndClose();
    void closeUnchanged();

    ApplyOptions applyOptions_;
    const ErrorReporter& reporter_;
    bool onlineUpdateAvailable_ = true;
    bool givenOnlineUpdate_ = false; // the setting, while the box cannot show it
    QCheckBox* onlineUpdateBox_ = nullptr;
    QCheckBox* autoImeControlBox_ = nullptr;
    QCheckBox* autoFocusBox_ = nullptr;
    QCheckBox* noScrollBarBox_ = nullptr;
    SpeedButton* okButton_ = nullptr;
    SpeedButton* cancelButton_ = nullptr;
};

} // namespace qnd
