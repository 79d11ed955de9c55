#pragma once
// The pictures of the main window: its background with the card panel's
// empty frames, the faces of its three buttons, and the two range pictures
// the card panel copies into its grid.

#include "pixel_text.h"

#include <QImage>

#include <vector>

namespace qnd::artgen {

QImage DrawMinimizeFace();
QImage DrawQuitFace();
// Each of these adds the words it put to places.
QImage DrawConfigFace(std::vector<TextPlace>& places);
// The title buttons' faces are copied into the background under the buttons.
QImage DrawBackground(const QImage& minimizeFace, const QImage& quitFace,
                      std::vector<TextPlace>& places);
// The empty grid is cut from the background, so the card panel's copy of it
// matches the range box pixel for pixel.
QImage CutRangeBase(const QImage& background);
QImage DrawRangeAll();

} // namespace qnd::artgen
