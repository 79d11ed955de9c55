#include <update_progress/window_transfer_runner.h>

#include <update_progress/progress_text.h>
#include <update_progress/update_progress_dialog.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <exception>
#include <thread>

namespace qnd {

namespace {

// A step shorter than this shows no window at all.
constexpr int kProgressDelayMs = 500;
// How often the shown figures are brought up to date.
constexpr int kProgressRefreshMs = 100;

} // namespace

WindowTransferRunner::WindowTransferRunner(QWidget* window) : window_(window)
{
}

WindowTransferRunner::~WindowTransferRunner() = default;

void WindowTransferRunner::ShowProgress(const TransferProgress& progress)
{
    progress_->setMessage(ProgressText(progress.fileNumber, progress.received, progress.total));
    if (!progress_->isVisible()) {
        progress_->show();
        progress_->raise();
        progress_->activateWindow();
    }
}

// The work runs on its own thread and touches nothing of the window's; the
// window's thread waits in an event loop of its own until the work is over.
// Should that loop end early (the application quitting), the transfer is
// stopped and waited for, which its poll interval keeps short.
void WindowTransferRunner::Run(const std::function<void(TransferProgress&)>& work)
{
    if (!progress_)
        progress_ = new UpdateProgressDialog(window_);
    TransferProgress progress;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    QEventLoop loop;
    QObject::connect(progress_, &UpdateProgressDialog::cancelRequested, &loop,
                     [&progress] { progress.cancel = true; });

    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    QElapsedTimer elapsed;
    elapsed.start();
    QTimer refresh;
    refresh.setInterval(kProgressRefreshMs);
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        if (!finished && elapsed.elapsed() >= kProgressDelayMs)
            ShowProgress(progress);
    });
    refresh.start();
    if (!finished)
        loop.exec();
    if (!finished)
        progress.cancel = true;
    worker.join();
    refresh.stop();
    if (progress_->isVisible()) {
        progress_->hide();
        // The keys go back to the window, as when a dialog closes.
        window_->activateWindow();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qnd
