#pragma once
// The pictures of the two dialogs: the message dialog's and the settings
// dialog's backgrounds, and the faces of OK and CANCEL that both wear.

#include "pixel_text.h"

#include <QImage>

#include <vector>

namespace qnd::artgen {

// Each adds the words it put to places.
QImage DrawMessageBackground(std::vector<TextPlace>& places);
QImage DrawSettingsBackground(std::vector<TextPlace>& places);
QImage DrawOkFace(std::vector<TextPlace>& places);
QImage DrawCancelFace(std::vector<TextPlace>& places);

} // namespace qnd::artgen
