// Draws every picture of Quendle's three windows (the main window, the
// settings dialog and the message dialog) and its icon, and writes them as
// PNG files:
//
//   qnd_artgen DIR           write the pictures into DIR
//   qnd_artgen --check DIR   draw them into a temporary folder and compare
//                            them byte for byte with those in DIR
//
// The pictures are flat, sixteen colours in all, no anti-aliasing and no
// system fonts (every word comes from pixel_font.h), so the same program
// always gives the same bytes. The places the windows draw over are taken
// from the windows' own layout tables (picture_layout.h); the artwork test
// checks the committed pictures at those places. Here the program only makes
// sure that every word it drew fits the place it was given.

#include "pictures.h"
#include "png_files.h"

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace qnd::artgen {
namespace {

int Run(int argc, char** argv)
{
    const bool checkMode = argc == 3 && std::string(argv[1]) == "--check";
    if (!checkMode && argc != 2) {
        std::fprintf(stderr, "usage: qnd_artgen DIR | qnd_artgen --check DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[argc - 1]);
    const Pictures pictures = DrawAll();
    const std::vector<std::string> problems = MisplacedTexts(pictures);
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "qnd_artgen: %s\n", problem.c_str());
    }
    if (!problems.empty()) {
        return 1;
    }
    if (checkMode) {
        return CheckUpToDate(pictures, dir) ? 0 : 1;
    }
    return WriteAll(pictures, dir) ? 0 : 1;
}

} // namespace
} // namespace qnd::artgen

int main(int argc, char** argv)
{
    return qnd::artgen::Run(argc, argv);
}
