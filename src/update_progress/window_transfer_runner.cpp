#include <update_progress/window_transfer_runner.h>

#include <fileio/descriptor.h>
#include <update/progress_text.h>
#include <update_progress/update_progress_dialog.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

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

// The work runs on its own thread and touches nothing of Qt's: it tells the
// window's thread that it is over through an eventfd, which a socket
// notifier of the window's thread watches, so every Qt object here is made,
// used and deleted by the window's thread alone. (A functor posted from the
// worker would be a slot object made on the worker, run by the window's
// thread and freed by whichever dropped it last.) The window's thread waits
// in an event loop of its own until the work is over. Should that loop end
// early (the application quitting), the transfer is stopped and waited for,
// which its poll interval keeps short. Where no thread can be started, the
// work runs right here, with no progress shown.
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

    // Without an eventfd (no descriptors left), the refresh below notices
    // the end instead, within one refresh interval.
    Descriptor done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    std::unique_ptr<QSocketNotifier> doneNotifier;
    if (done.Get() >= 0) {
        doneNotifier = std::make_unique<QSocketNotifier>(done.Get(), QSocketNotifier::Read);
        QObject::connect(doneNotifier.get(), &QSocketNotifier::activated, &loop,
                         [&loop] { loop.quit(); });
    }

    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work(progress);
            } catch (...) {
                failure = std::current_exception();
            }
            finished = true;
            if (done.Get() >= 0) {
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written = ::write(done.Get(), &one, sizeof one);
            }
        });
    } catch (const std::system_error&) {
        work(progress);
        return;
    }

    QElapsedTimer elapsed;
    elapsed.start();
    QTimer refresh;
    refresh.setInterval(kProgressRefreshMs);
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        if (finished)
            loop.quit();
        else if (elapsed.elapsed() >= kProgressDelayMs)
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
