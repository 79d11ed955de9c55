#pragma once
// The Japanese user-interface face every window and picture draws its text
// in: IPA P Gothic where it is installed, otherwise the first face that
// fontconfig offers for Japanese, otherwise Qt's default.

#include <QFont>
#include <QString>

namespace qnd {

QString JapaneseUiFamily();
// The face at a pixel height (a character height, as the windows give it).
QFont JapaneseUiFont(const QString& family, int pixelSize, bool bold = false);

} // namespace qnd
