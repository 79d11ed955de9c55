#pragma once
// The read-only text view under the card panel. It shows the
// selected card's name, category, description and ability lines with their
// explanations, each line in the colour of the latest marked ability above
// it. Up and Down scroll it line by line, the select-all and copy keys select
// and copy, any other key sends the user back to the keyword box, and without scroll bars the wheel scrolls it line by line
// as well.
//
// The view is a QTextEdit rather than a QTextBrowser: it needs neither link
// navigation nor source loading, only read-only text with a caret and a
// selection.

#include <carddata/card_text.h> // the lines and their colours
#include <carddata/carddata.h>
#include <carddata/cardrecord.h>
#include <look/palette.h> // Color
#include <platform/wheel_notches.h>
#include <settings/settings.h>

#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>

#include <string_view>
#include <vector>

class QFocusEvent;
class QKeyEvent;
class QPaintEvent;
class QTextCursor;
class QWheelEvent;

namespace qnd {

// The view's look, 0xBBGGRR.
inline constexpr Color kCardTextBackground = 0x747C7E;
inline constexpr Color kCardTextFontColor = 0xFFFFFF;
inline constexpr int kCardTextPixelHeight = 13;

class CardTextView : public QTextEdit {
    Q_OBJECT

public:
    // family is the Japanese user-interface face, resolved once by the window.
    explicit CardTextView(const QString& family, QWidget* parent = nullptr);

    // Removes all text and its formatting: the insertion colour is the
    // default text colour again.
    void clearLines();
    // The colour of text that carries no colour of its own; it also becomes
    // the insertion colour. The fill sets it on an empty view.
    void setDefaultTextColor(Color color);
    // The colour given to the lines appended from now on.
    void setInsertionColor(Color color);
    // Appends one line of Shift-JIS text at the end in the insertion colour
    // and leaves the caret at the end. Appending does not scroll the view.
    void appendLine(std::string_view sjis);
    // Appends each line in its colour, as appendLine after setInsertionColor
    // would, in one edit of the text.
    void appendLines(const std::vector<CardTextLine>& lines);
    // Puts the caret before the first line, keeping the scroll position.
    void placeCaretAtStart();
    // Scrolls by delta lines (negative: up) without moving the caret; stops
    // at either end.
    void scrollLines(int delta);

    // A vertical bar while the text does not fit, or none at all. The text,
    // its colours and the scroll position stay.
    void setScrollBars(bool shown);
    // With it on, each full wheel notch also scrolls one line by the view's
    // own handler, before the ordinary wheel scrolling.
    void setWheelLineScroll(bool on) { wheelLineScroll_ = on; }
    // noScrollBar: no scroll bars and the wheel's line scroll, or a vertical
    // bar and ordinary wheel scrolling only.
    void applySettings(const Settings& settings);

    // The box that any key other than Up, Down, the modifiers and the keys
    // that select all and copy sends the keyboard focus to; none when null.
    void setKeywordBox(QWidget* box) { keywordBox_ = box; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Over the text, a dotted outline while the view has the focus.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateLineStep();
    void insertLine(QTextCursor& cursor, std::string_view sjis);
    void placeCaret(const QTextCursor& cursor);
    void handleWheelNotches(int angleDelta);

    QTextCharFormat insertionFormat_;
    Color defaultColor_ = kCardTextFontColor;
    bool hasLines_ = false; // the first line goes into the empty first block
    bool wheelLineScroll_ = false;
    WheelNotches wheel_;
    QPointer<QWidget> keywordBox_;
};

// Refills the view with the card's lines (CardTextLines), each in its
// colour. Sets no scroll position of its own.
void FillCardText(CardTextView& view, const CardRecord& card, const CardData& data);

} // namespace qnd
