#pragma once
// Every picture of Quendle's three windows and its icon, each under the
// file name the program's resources and the install rules use.

#include "pixel_text.h"

#include <QImage>
#include <QString>

#include <string>
#include <vector>

namespace qnd::artgen {

struct Picture {
    QString file;
    QImage image;
};

struct Pictures {
    std::vector<Picture> list;
    std::vector<TextPlace> texts; // every word drawn, with its place
};

Pictures DrawAll();

// The words that do not fit their places, one line each; empty when all do.
std::vector<std::string> MisplacedTexts(const Pictures& pictures);

} // namespace qnd::artgen
