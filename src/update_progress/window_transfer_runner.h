#pragma once
// How the main window runs the online update's transfers: on a thread of
// their own, while the window's event loop goes on (it repaints, moves and
// answers; Updating keeps the commands that would interfere inert). Once a
// step has taken longer than half a second, the progress window shows which
// file is arriving and how much of it, and its CANCEL stops the transfer.
#include <update/online_update.h>

#include <chrono>
#include <memory>

class QWidget;

namespace qnd {

class UpdateProgressDialog;

class WindowTransferRunner : public TransferRunner {
public:
    // The progress window opens over window.
    explicit WindowTransferRunner(QWidget* window);
    ~WindowTransferRunner() override;

    void Run(const std::function<void(TransferProgress&)>& work) override;

    // Made when first needed; null before.
    UpdateProgressDialog* ProgressWindow() const { return progress_; }

private:
    void ShowProgress(const TransferProgress& progress);

    QWidget* window_;
    UpdateProgressDialog* progress_ = nullptr; // a child of window_
};

} // namespace qnd
