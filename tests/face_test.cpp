// Every text in its box and on its line, in whichever Japanese face the
// machine offers. The build runs this program once per face, each time under
// a fontconfig configuration that holds only that face's files (and DejaVu),
// with QUENDLE_TEST_FACE naming the family the choice must come to.
#include "card_panel_fixture.h"

#include <look/main_window_layout.h>
#include <main_window/keyword_box.h>
#include <main_window/result_row.h>
#include <platform/ui_font.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>

#include <cstdlib>

namespace qnd::test {
namespace {

const QString& ChosenFamily()
{
    static const QString family = JapaneseUiFamily();
    return family;
}

TEST(Face, TheChoiceComesToTheConfiguredFace)
{
    const char* expected = std::getenv("QUENDLE_TEST_FACE");
    ASSERT_NE(expected, nullptr) << "run under the build's QUENDLE_TEST_FACE and FONTCONFIG_FILE";
    EXPECT_EQ(ChosenFamily().toStdString(), expected);
    EXPECT_EQ(QFontInfo(JapaneseUiFont(ChosenFamily(), 16)).family(), ChosenFamily());
}

// Rows of a picture, in logical pixels, that hold pixels tinted towards the
// text colour within the columns of a logical rectangle.
struct InkRows {
    int top = 10000;
    int bottom = -1; // included
};

InkRows InkIn(const QImage& image, const Rect& area, Color text, Color brush)
{
    const int ratio = PixelRatio(image);
    InkRows ink;
    for (int y = area.top * ratio; y < area.bottom * ratio; ++y) {
        for (int x = area.left * ratio; x < area.right * ratio; ++x) {
            if (PixelAt(image, x, y) != brush && Tinted(PixelAt(image, x, y), text, brush)) {
                ink.top = std::min(ink.top, y / ratio);
                ink.bottom = std::max(ink.bottom, y / ratio);
            }
        }
    }
    return ink;
}

bool Inside(const Rect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

class FacePanelTest : public CardPanelTest {
protected:
    FacePanelTest() { family = ChosenFamily(); }

    QImage DrawAt(const TestCard& card, int ratio)
    {
        return DrawAtRatio(card.Direct(), ratio, false);
    }
};

const std::string kTwentyDigits = "12345678901234567890";

// Whatever the texts, long, short, with descenders or in kanji, every pixel
// they change lies inside the frame of the box they belong to: no cell
// background and no ink on a frame or beyond it, at 1x and 2x.
TEST_F(FacePanelTest, NoTextPaintsOutsideItsFramesInside)
{
    const PanelLayout& layout = kPanelLayout;
    const Rect rooms[] = {layout.name.room, layout.hp.room, layout.ap.room,
                          layout.tp.room,   layout.mv.room, layout.numberLineRoom};
    const auto all = [](const std::string& no, const std::string& name, const std::string& number) {
        return TestCard()
            .Set(kFieldNo, no)
            .Set(kFieldRarity, "2")
            .Set(kFieldName, name)
            .Set(kFieldHP, number)
            .Set(kFieldAP, number)
            .Set(kFieldTP, number)
            .Set(kFieldMV, number);
    };
    const std::vector<std::pair<std::string, TestCard>> cases{
        {"20 digits", all("1024", "Quendle", kTwentyDigits)},
        {"1200", all("1024", Sjis("剣士クエンドル"), "1200")},
        {"descenders", all("jgpq", "jjgpqy|Qj", "jgy|")},
        {"kanji", all(Sjis("剣士"), Sjis("剣士剣士剣士"), Sjis("剣士"))},
        {"too long for any size",
         all(kTwentyDigits + kTwentyDigits,
             Sjis("とても長い名前のカードですとても長い名前のカードですjjj"),
             kTwentyDigits + kTwentyDigits)},
    };
    const TestCard blank = TestCard().Set(kFieldRarity, "2");
    for (int ratio : {1, 2}) {
        const QImage without = DrawAt(blank, ratio);
        for (const auto& [what, card] : cases) {
            const QImage with = DrawAt(card, ratio);
            int changed = 0;
            int outside = 0;
            for (int y = 0; y < with.height(); ++y) {
                for (int x = 0; x < with.width(); ++x) {
                    if (PixelAt(with, x, y) == PixelAt(without, x, y))
                        continue;
                    ++changed;
                    const bool inRoom =
                        std::any_of(std::begin(rooms), std::end(rooms), [&](const Rect& room) {
                            return Inside(room, x / ratio, y / ratio);
                        });
                    if (!inRoom && ++outside <= 3)
                        ADD_FAILURE() << what << " at " << ratio << "x: logical pixel ("
                                      << x / ratio << ", " << y / ratio << ") is painted";
                }
            }
            EXPECT_GT(changed, 0) << what;
            EXPECT_EQ(outside, 0) << what << " at " << ratio << "x";
        }
    }
}

// Kanji, which fill the face's em box, stand in their cells: the ink's top
// within a pixel of the cell's top, its bottom no lower than the cell's end.
TEST_F(FacePanelTest, EachTextStandsInItsCells)
{
    const PanelLayout& layout = kPanelLayout;
    struct LineCase {
        const char* what;
        Rect area; // where only this text's ink can be
        int cellTop;
        int cellHeight;
        Color text;
        Color brush;
    };
    const Color boxText = 0xD4E2E5;
    const Color boxFill = 0x747C7E;
    const LineCase cases[] = {
        {"number line", {297, 47, 400, 63}, 52, 11, 0x464C4D, 0xC4D4D6},
        {"name", layout.name.room, 69, 16, boxText, boxFill},
        {"HP", layout.hp.room, 162, 19, boxText, boxFill},
        {"AP", layout.ap.room, 162, 19, boxText, boxFill},
        {"TP", layout.tp.room, 191, 19, boxText, boxFill},
        {"MV", layout.mv.room, 191, 19, boxText, boxFill},
    };
    const std::string kanji = Sjis("剣士");
    const TestCard card = TestCard()
                              .Set(kFieldNo, kanji)
                              .Set(kFieldName, kanji)
                              .Set(kFieldHP, kanji)
                              .Set(kFieldAP, kanji)
                              .Set(kFieldTP, kanji)
                              .Set(kFieldMV, kanji);
    background = Flat(492, 490, 0x7F7F10); // no colour of the panel's texts
    for (int ratio : {1, 2}) {
        const QImage panel = DrawAt(card, ratio);
        for (const LineCase& c : cases) {
            InkRows ink = InkIn(panel, c.area, c.text, c.brush);
            ASSERT_GE(ink.bottom, 0) << c.what << " at " << ratio << "x: no ink";
            EXPECT_GE(ink.top, c.cellTop - 1) << c.what << " at " << ratio << "x";
            EXPECT_LE(ink.top, c.cellTop + 1) << c.what << " at " << ratio << "x";
            EXPECT_LE(ink.bottom, c.cellTop + c.cellHeight) << c.what << " at " << ratio << "x";
        }
    }
}

// A row's texts stand in their cells too, and none reaches the row's last
// line, which is never painted and parts the rows.
TEST(FaceRows, RowTextsStandInTheirCellsAndKeepOffTheRowsLastLine)
{
    const ResultRowLayout& layout = kResultRowLayout;
    const std::string kanji = Sjis("剣士");
    const std::vector<std::pair<std::string, std::string>> lines{
        {"kanji", kanji + ",2,3,0," + kanji + Sjis("クエンドル")},
        {"descenders", "1024,2,3,0,jjgpqy|Qjjgpqy|Qjjgpqy|Qjjgpqy|Qjjgpqy|Qj"},
        {"long number", kTwentyDigits + kTwentyDigits + ",2,3,0,Quendle"},
    };
    for (int ratio : {1, 2}) {
        for (bool selected : {false, true}) {
            for (const auto& [what, line] : lines) {
                QImage row;
                DrawResultRow(row, ChosenFamily(), line, selected, layout.defaultWidth, ratio);
                const int last = (layout.height - 1) * ratio;
                for (int y = last; y < row.height(); ++y) {
                    for (int x = 0; x < row.width(); ++x)
                        ASSERT_EQ(PixelAt(row, x, y), 0xFFFFFFu)
                            << what << " at " << ratio << "x paints the last line at x " << x;
                }
            }
            QImage row;
            DrawResultRow(row, ChosenFamily(), lines[0].second, selected, layout.defaultWidth,
                          ratio);
            const Color fill = selected ? layout.selectedFill : layout.fill;
            // The number's kanji, left of the rarity label, above the name.
            InkRows number = InkIn(row, {layout.numberAt.x, 0, layout.rarityAt.x, layout.nameAt.y},
                                   layout.text, fill);
            ASSERT_GE(number.bottom, 0) << ratio << "x: the number has no ink";
            EXPECT_GE(number.top, layout.numberAt.y - 1) << ratio << "x";
            EXPECT_LE(number.top, layout.numberAt.y + 1) << ratio << "x";
            InkRows name = InkIn(row, {0, layout.nameAt.y, layout.defaultWidth, layout.height - 1},
                                 layout.text, fill);
            ASSERT_GE(name.bottom, 0) << ratio << "x: the name has no ink";
            EXPECT_GE(name.top, layout.nameAt.y - 1) << ratio << "x";
            EXPECT_LE(name.top, layout.nameAt.y + 1) << ratio << "x";
            EXPECT_LE(name.bottom, layout.nameAt.y + PointsToPixels(layout.nameFontPoints))
                << ratio << "x";
        }
    }
}

// The keyword box as the main window makes it, showing a text.
QImage KeywordBoxShowing(QLineEdit& box, const QString& text)
{
    const ControlPlace& place = kMainWindowLayout.keyword;
    box.setFont(JapaneseUiFont(ChosenFamily(), kMainWindowLayout.fontPixels));
    box.resize(place.width, place.height);
    box.setText(text);
    return box.grab().toImage();
}

int DarkTop(const QImage& image, int fromX)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return y;
        }
    }
    return -1;
}

// The text keeps one baseline whatever its characters: what was drawn of
// "ab" stays as it was when a descender or a kanji follows, and a kanji
// stands in a character cell centred on the box.
TEST(FaceKeywordBox, TheTextKeepsOneBaselineWhateverItsCharacters)
{
    KeywordBox box;
    const QImage plain = KeywordBoxShowing(box, QStringLiteral("ab"));
    const int abEnd = 2 + QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("ab"));
    const QString kanji = QString::fromUtf8("剣");
    // A space after "ab" keeps the hook of a "j" off the columns compared.
    for (const QString& text : {QStringLiteral("ab j"), QStringLiteral("ab gjpqy|"),
                                QStringLiteral("ab ") + kanji, QStringLiteral("ab _j") + kanji}) {
        const QImage shown = KeywordBoxShowing(box, text);
        ASSERT_EQ(shown.size(), plain.size());
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < abEnd; ++x)
                ASSERT_EQ(shown.pixel(x, y), plain.pixel(x, y))
                    << text.toStdString() << " moves \"ab\" at (" << x << ", " << y << ")";
        }
    }
    const QImage withKanji = KeywordBoxShowing(box, QStringLiteral("ab") + kanji);
    const int cellTop = (kMainWindowLayout.keyword.height - kMainWindowLayout.fontPixels) / 2;
    const int top = DarkTop(withKanji, abEnd);
    EXPECT_GE(top, cellTop - 1);
    EXPECT_LE(top, cellTop + 1);

    // In IPA P Gothic an ordinary text lies where a plain line edit puts it,
    // so the window's pictures stay as they were.
    if (ChosenFamily() == QStringLiteral("IPAPGothic")) {
        QLineEdit reference;
        reference.setFrame(false);
        EXPECT_TRUE(KeywordBoxShowing(box, QStringLiteral("ab")) ==
                    KeywordBoxShowing(reference, QStringLiteral("ab")));
    }
}

} // namespace
} // namespace qnd::test
