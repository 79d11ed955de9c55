#pragma once
// `frm_dlg`: the skinned message dialog through which the program shows its
// own messages, with OK and, on request, Cancel.
#include <qnd_dlg/dialog_skin.h>

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <string_view>

class QLabel;

namespace qnd {

class SpeedButton;

class Tfrm_dlg : public SkinnedDialog {
    Q_OBJECT
public:
    explicit Tfrm_dlg(QWidget* parent = nullptr);

    // Shows the Shift-JIS message modally (a CR LF starts a second line) and
    // returns 1 for OK, 2 for any other way of closing. kind is not used by
    // the dialog; bit 3 of buttons shows Cancel.
    std::uint16_t Execute(std::string_view message, int kind, std::uint16_t buttons);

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

    std::uint16_t dialogResult_ = 2;
    QLabel* lbl_msg_ = nullptr;
    SpeedButton* spb_OK_ = nullptr;
    SpeedButton* spb_Cancel_ = nullptr;
};

} // namespace qnd
