#pragma once
// `frm_sub`: the skinned settings dialog with the four options the lamps do
// not switch.
#include <platform/error_report.h>
#include <qnd_dlg/dialog_skin.h>
#include <settings/settings.h>

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>

class QCheckBox;

namespace qnd {

class SpeedButton;

class Tfrm_sub : public SkinnedDialog {
    Q_OBJECT
public:
    // The main window's ApplyConfig: stores, applies and saves the four
    // options. It may throw (the settings file cannot be written); the
    // dialog then reports the error through reporter and stays open.
    using ApplyConfig = std::function<void(const ConfigOptions& options)>;

    Tfrm_sub(ApplyConfig applyConfig, const ErrorReporter& reporter, QWidget* parent = nullptr);

    // Checks each box as its option says.
    void SetOptions(const ConfigOptions& options);
    // What the boxes show now; OK hands this to ApplyConfig.
    ConfigOptions CheckedOptions() const;
    // In a program without an update server the online update box is shown
    // disabled and unchecked, and OK hands back the OnlineUpdate value
    // SetOptions gave, so the setting in qnd.ini stays as it was.
    void SetOnlineUpdateAvailable(bool available);

    // What the dialog shows, for tests: the boxes OnlineUpdate,
    // AutoIMEControl, AutoFocus, noScrollBar, which is also their tab order.
    std::array<QCheckBox*, 4> OptionBoxes() const;
    SpeedButton* OkButton() const { return spb_OK_; }
    SpeedButton* CancelButton() const { return spb_cancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void CreateOptionBoxes();
    void spb_OKClick();
    void spb_cancelClick();

    ApplyConfig applyConfig_;
    const ErrorReporter& reporter_;
    bool onlineUpdateAvailable_ = true;
    bool givenOnlineUpdate_ = false; // the setting, while the box cannot show it
    QCheckBox* cbx_OnlineUpdate_ = nullptr;
    QCheckBox* cbx_AutoIMEControl_ = nullptr;
    QCheckBox* cbx_AutoFocus_ = nullptr;
    QCheckBox* cbx_noScrollBar_ = nullptr;
    SpeedButton* spb_OK_ = nullptr;
    SpeedButton* spb_cancel_ = nullptr;
};

} // namespace qnd
