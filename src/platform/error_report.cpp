/*
 * Shows an error's text in a modal critical message box and supplies the fixed texts for
 * exceptions whose own message is missing or of no use to a user.
 */
#include <platform/error_report.h>

#include <fileio/file_error.h>

#include <QGuiApplication>
#include <QMessageBox>

namespace qnd {

namespace {

const char* const kUnknownErrorText = "Unknown error";

} // namespace

void ShowErrorReport(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

// The sink keeps the bare parent pointer, so the parent has to outlive the reports made through
// it.
ErrorReporter::ErrorReporter(QWidget* parent)
    : sink_([parent](const QString& text) { ShowErrorReport(parent, text); })
{
}

QString ErrorReporter::OutOfMemoryText()
{
    return QString::fromUtf8(kOutOfMemoryMessage);
}

QString ErrorReporter::UnknownErrorText()
{
    return QString::fromLatin1(kUnknownErrorText);
}

} // namespace qnd
