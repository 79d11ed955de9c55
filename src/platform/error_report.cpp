#include <platform/error_report.h>

#include <fileio/file_error.h>

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace qnd {

namespace {

const char* const kUnknownErrorText = "Unknown error";
// Room for showing the box once memory has run out: its window, its
// backing store, the glyphs of its text. The main window's whole first paint
// maps under 1 MiB (measured under Xvfb at a scale of 1); the box is
// smaller, and this is room to spare. Address space only: the pages are
// never touched.
constexpr std::size_t kShowingReserveBytes = std::size_t{8} << 20;

void WriteAll(const char* text) noexcept
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t wrote = ::write(STDERR_FILENO, text, left);
        if (wrote <= 0)
            return;
        text += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
}

// A block of address space the notice gives back when it needs room.
class AddressSpaceReserve {
public:
    AddressSpaceReserve() { Take(); }
    ~AddressSpaceReserve() { Release(); }
    AddressSpaceReserve(const AddressSpaceReserve&) = delete;
    AddressSpaceReserve& operator=(const AddressSpaceReserve&) = delete;

    void Take() noexcept
    {
        if (block_ != nullptr)
            return;
        void* block = ::mmap(nullptr, kShowingReserveBytes, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        block_ = block == MAP_FAILED ? nullptr : block;
    }
    void Release() noexcept
    {
        if (block_ != nullptr)
            ::munmap(block_, kShowingReserveBytes);
        block_ = nullptr;
    }

private:
    void* block_ = nullptr;
};

} // namespace

// The out-of-memory box, made while memory is there: right after the first
// paint of the window it reports for, since the first box of a run costs
// some 8 ms (its icon looked up in the icon theme; measured under Xvfb),
// which the window's first paint must not wait for; a report before then
// makes it on the spot. Its native window comes when it is shown, from the
// room the reserve gives back: made in advance, a hidden native window kept
// the first keys typed through IBus and fcitx5 from reaching the keyword
// box (seen in their desktop tests). Shown without a modal loop, so that
// showing it asks for as little as can be.
class OutOfMemoryNotice : public QObject {
public:
    OutOfMemoryNotice(QWidget* parent, const QString& text) : parent_(parent), text_(text)
    {
        parent_->installEventFilter(this);
    }
    ~OutOfMemoryNotice() override { delete box_.data(); }
    OutOfMemoryNotice(const OutOfMemoryNotice&) = delete;
    OutOfMemoryNotice& operator=(const OutOfMemoryNotice&) = delete;

    void Show() noexcept
    {
        reserve_.Release();
        try {
            MakeBox();
            if (box_->isVisible())
                return;
            // The title as it is now: the application names itself after its
            // windows are made.
            box_->setWindowTitle(QGuiApplication::applicationDisplayName());
            box_->show();
            box_->raise();
            box_->activateWindow();
            return;
        } catch (...) {
        }
        WriteOutOfMemoryLine();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent_ && event->type() == QEvent::Paint) {
            parent_->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { MakeBox(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void MakeBox()
    {
        if (box_)
            return;
        box_ = new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                               text_, QMessageBox::Ok, parent_);
        box_->setWindowModality(Qt::NonModal);
        // Closed, the box makes its room again for the next time.
        QObject::connect(box_, &QDialog::finished, box_, [this] { reserve_.Take(); });
    }

    QWidget* parent_;
    QString text_;
    AddressSpaceReserve reserve_;
    QPointer<QMessageBox> box_;
};

void ShowErrorReport(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

ErrorReporter::ErrorReporter(QWidget* parent)
    : sink_([parent](const QString& text) { ShowErrorReport(parent, text); })
    , outOfMemoryText_(QString::fromUtf8(kOutOfMemoryMessage))
    , notice_(std::make_unique<OutOfMemoryNotice>(parent, outOfMemoryText_))
{
}

ErrorReporter::ErrorReporter(Sink sink)
    : sink_(std::move(sink))
    , outOfMemoryText_(QString::fromUtf8(kOutOfMemoryMessage))
{
}

ErrorReporter::~ErrorReporter() = default;

void ErrorReporter::SetSink(Sink sink)
{
    sink_ = std::move(sink);
    notice_.reset();
}

void ErrorReporter::Report(const QString& text) const noexcept
{
    try {
        sink_(text);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    } catch (...) {
        // A sink that fails otherwise has nothing left to say it with.
    }
}

void ErrorReporter::ReportOutOfMemory() const noexcept
{
    if (notice_) {
        notice_->Show();
        return;
    }
    try {
        sink_(outOfMemoryText_); // a copy of a QString shares its text
    } catch (...) {
        WriteOutOfMemoryLine();
    }
}

QString ErrorReporter::UnknownErrorText()
{
    return QString::fromLatin1(kUnknownErrorText);
}

void WriteOutOfMemoryLine() noexcept
{
    WriteAll(kOutOfMemoryMessage);
    WriteAll("\n");
}

} // namespace qnd
