#pragma once
// `frm_dlg`: the skinned message dialog through which the program shows its
// own messages, with OK and, on request, Cancel.
#include <qnd_dlg/dialog_skin.h>
#include <update/update_codes.h>

#include <QDialog>
#include <QImage>

#include <string_view>

class QLabel;

namespace qnd {

class SpeedButton;

class Tfrm_dlg : public SkinnedDialog {
    Q_OBJECT
public:
    explicit Tfrm_dlg(QWidget* parent = nullptr);

    // Shows the Shift-JIS message modally (a CR LF starts a second line) and
    // returns Ok for OK, Cancel for any other way of closing. kind is not
    // used by the dialog; Cancel shows when buttons asks for it.
    DialogAnswer Execute(std::string_view message, MessageKind kind, ButtonSet buttons);

    // What the dialog shows, for tests.
    QLabel* MessageLabel() const { return lbl_msg_; }
    SpeedButton* OkButton() const { return spb_OK_; }
    SpeedButton* CancelButton() const { return spb_Cancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormKeyPress(int character);
    void spb_OKClick();
    void spb_CancelClick();

    DialogAnswer dialogResult_ = DialogAnswer::Cancel;
    QLabel* lbl_msg_ = nullptr;
    SpeedButton* spb_OK_ = nullptr;
    SpeedButton* spb_Cancel_ = nullptr;
};

} // namespace qnd
