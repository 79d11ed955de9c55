#pragma once
// The skinned message dialog through which the program shows its own
// messages, with OK and, on request, Cancel.
#include <dialogs/skinned_dialog.h>
#include <update/update_codes.h>

#include <QDialog>
#include <QImage>

#include <string_view>

class QLabel;

namespace qnd {

class SpeedButton;

class MessageDialog : public SkinnedDialog {
    Q_OBJECT
public:
    explicit MessageDialog(QWidget* parent = nullptr);

    // Shows the Shift-JIS message modally (a CR LF starts a second line) and
    // returns Ok for OK, Cancel for any other way of closing. kind is not
    // used by the dialog; Cancel shows when buttons asks for it.
    DialogAnswer showMessage(std::string_view message, MessageKind kind, ButtonSet buttons);

    // What the dialog shows, for tests.
    QLabel* messageLabel() const { return messageLabel_; }
    SpeedButton* okButton() const { return okButton_; }
    SpeedButton* cancelButton() const { return cancelButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setUp();
    void answerKey(int character);
    void answerOk();
    void answerCancel();

    DialogAnswer answer_ = DialogAnswer::Cancel;
    QLabel* messageLabel_ = nullptr;
    SpeedButton* okButton_ = nullptr;
    SpeedButton* cancelButton_ = nullptr;
};

} // namespace qnd
