/*
 * Draws the whole set of artwork in one pass and pairs each image with its file name, collecting
 * the placement of words along the way. MisplacedTexts then tests those placements, so a word that
 * outgrows its place is found without looking at pixels.
 */
#include "pictures.h"

#include "app_icon.h"
#include "dialog_art.h"
#include "main_window_art.h"

namespace qnd::artgen {
namespace {

// The application icon at one size, as the install rules name it.
QString IconFile(int size)
{
    return QString("icon_%1.png").arg(size);
}

} // namespace

Pictures DrawAll()
{
    Pictures pictures;
    // Refers into the result itself, so the calls below that take texts work on the list that is
    // returned.
    std::vector<TextPlace>& texts = pictures.texts;
    const QImage minimizeFace = DrawMinimizeFace();
    const QImage quitFace = DrawQuitFace();
    // The two faces must exist first because the background takes them as input; the same images
    // are also listed as separate files.
    const QImage background = DrawBackground(minimizeFace, quitFace, texts);
    pictures.list = {
        {"frmbase.png", background},
        {"btn_config.png", DrawConfigFace(texts)},
        {"btn_minimize.png", minimizeFace},
        {"btn_quit.png", quitFace},
        {"rangebase.png", CutRangeBase(background)},
        {"rangeall.png", DrawRangeAll()},
        {"dlgbase.png", DrawMessageBackground(texts)},
        {"subbase.png", DrawSettingsBackground(texts)},
        {"btn_ok.png", DrawOkFace(texts)},
        {"btn_cancel.png", DrawCancelFace(texts)},
    };
    for (const int size : kIconSizes) {
        pictures.list.push_back({IconFile(size), DrawAppIcon(size)});
    }
    return pictures;
}

std::vector<std::string> MisplacedTexts(const Pictures& pictures)
{
    std::vector<std::string> problems;
    for (const TextPlace& text : pictures.texts) {
        if (!text.allowed.Contains(text.ink)) {
            problems.push_back(text.what + " does not fit its place");
        }
    }
    return problems;
}

} // namespace qnd::artgen
