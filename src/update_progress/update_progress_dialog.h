#pragma once
// The skinned window that shows how the online update's files are arriving,
// with a CANCEL button. It is not modal: the main window goes on repainting
// and moving beneath it. CANCEL, Escape and closing it
// from the window system all ask to stop.
#include <dialogs/skinned_dialog.h>

#include <string_view>

class QLabel;

namespace qnd {

class SpeedButton;

class UpdateProgressDialog : public SkinnedDialog {
    Q_OBJECT
public:
    explicit UpdateProgressDialog(QWidget* parent = nullptr);

    // A Shift-JIS message of up to two lines (CR LF between them).
    void setMessage(std::string_view message);

    QLabel* messageLabel() const { return messageLabel_; }
    SpeedButton* cancelButton() const { return cancelButton_; }

signals:
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* messageLabel_ = nullptr;
    SpeedButton* cancelButton_ = nullptr;
};

} // namespace qnd
