#pragma once
// `frm_progress`: the skinned window that shows how the online update's
// files are arriving, with a CANCEL button. It is not modal: the main window
// goes on repainting and moving beneath it. CANCEL, Escape and closing it
// from the window system all ask to stop.
#include <qnd_dlg/dialog_skin.h>

#include <string_view>

class QLabel;

namespace qnd {

class SpeedButton;

class Tfrm_progress : public SkinnedDialog {
    Q_OBJECT
public:
    explicit Tfrm_progress(QWidget* parent = nullptr);

    // A Shift-JIS message of up to two lines (CR LF between them).
    void SetMessage(std::string_view message);

    QLabel* MessageLabel() const { return lbl_msg_; }
    SpeedButton* CancelButton() const { return spb_Cancel_; }

signals:
    void CancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* lbl_msg_ = nullptr;
    SpeedButton* spb_Cancel_ = nullptr;
};

} // namespace qnd
