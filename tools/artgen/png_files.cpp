/*
 * Saves the pictures as PNG files, and checks a folder by saving them again elsewhere and
 * comparing the two sets byte for byte. Both uses share WriteAll, so the encoding is the same on
 * either side.
 */
#include "png_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace qnd::artgen {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which CheckUpToDate later reports as missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool WriteAll(const Pictures& pictures, const QString& dir)
{
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "qnd_artgen: cannot make %s\n", qPrintable(dir));
        return false;
    }
    for (const Picture& picture : pictures.list) {
        const QString path = QDir(dir).filePath(picture.file);
        // The first failure ends the run; files saved before it stay in the folder.
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "qnd_artgen: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

// The fresh pictures go through the same encoder into a temporary folder.
// The message tells an edited drawing from a PNG encoder that merely writes
// the same pixels differently.
bool CheckUpToDate(const Pictures& pictures, const QString& dir)
{
    // The folder is deleted when this object goes out of scope, so it has to outlive the
    // comparisons below.
    QTemporaryDir fresh;
    if (!fresh.isValid() || !WriteAll(pictures, fresh.path())) {
        return false;
    }
    bool upToDate = true;
    for (const Picture& picture : pictures.list) {
        const QString committedPath = QDir(dir).filePath(picture.file);
        const QByteArray committed = ReadAll(committedPath);
        if (committed == ReadAll(QDir(fresh.path()).filePath(picture.file))) {
            continue;
        }
        // The loop goes on after a mismatch, so one run names every outdated file.
        upToDate = false;
        const QImage old(committedPath);
        // Pixels are compared only once the bytes differ, and only to word the message; the result
        // is false either way. A file that does not decode gives a null image and does not count
        // as the same pixels.
        const bool samePixels =
            !old.isNull() && old.convertToFormat(QImage::Format_RGB32) == picture.image;
        std::fprintf(stderr, "qnd_artgen: %s is out of date (%s); run the 'artwork' target\n",
                     qPrintable(committedPath),
                     committed.isEmpty() ? "missing"
                     : samePixels        ? "same pixels, other PNG bytes"
                                         : "the pixels differ");
    }
    return upToDate;
}

} // namespace qnd::artgen
