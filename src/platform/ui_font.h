#pragma once
// The Japanese user-interface face every window and picture draws its text
// in, and where a text's glyphs sit in its character cells.
//
// The face is the one fontconfig offers for Japanese (lang=ja): IPA P Gothic
// where it is installed, otherwise the Japanese form of a pan-CJK family
// (Noto Sans CJK JP, never its Chinese or Korean forms, which draw some
// kanji the way those languages write them), otherwise the first face that
// covers Japanese in fontconfig's order, otherwise Qt's default.

#include <QFont>
#include <QString>

#include <string>
#include <vector>

namespace qnd {

// One face fontconfig offers, in its order of preference.
struct FaceOffer {
    std::string family;
    bool coversJapanese = false;
};

// The family to draw in from fontconfig's offers, by the rule above; empty
// when no offer covers Japanese.
std::string ChooseJapaneseFamily(const std::vector<FaceOffer>& offers);

// The faces fontconfig offers for Japanese sans-serif text, best first.
std::vector<FaceOffer> JapaneseFaceOffers();

// The chosen family, asked of fontconfig at the first call of the run.
QString JapaneseUiFamily();
// The face at a pixel height (a character height, as the windows give it).
QFont JapaneseUiFont(const QString& family, int pixelSize, bool bold = false);

// The part of a character cell above the baseline, as a fraction of the
// cell: the face's em box (its typographic ascent over ascent plus descent),
// not its line ascent, which some faces make tall enough for the accents of
// other scripts and which would push Japanese text below its cell.
double EmBoxAscent(const QFont& font);
// The baseline's distance from the top of a cell of the font's pixel size,
// in logical pixels; the second form for an em box ascent already known.
int CellBaseline(const QFont& font);
int CellBaseline(int pixelSize, double emBoxAscent);

} // namespace qnd
