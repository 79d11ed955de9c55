#include <platform/ui_font.h>

#include <QFontDatabase>
#include <QStringList>

namespace qnd {

namespace {

const char* const kPreferredFamily = "IPAPGothic";

} // namespace

QString JapaneseUiFamily()
{
    const QString preferred = QString::fromLatin1(kPreferredFamily);
    if (QFontDatabase::hasFamily(preferred))
        return preferred;
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    if (!japanese.isEmpty())
        return japanese.front();
    return QFont().family();
}

QFont JapaneseUiFont(const QString& family, int pixelSize, bool bold)
{
    QFont font(family);
    // A pixel size, not a point size, so that the character height does not
    // follow the screen's resolution; full hinting puts the glyph advances on
    // whole pixels, so a measured width is the width that gets drawn.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferMatch);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace qnd
