#include <main_window/card_text_view.h>

#include <platform/canvas.h> // ToQColor
#include <platform/ui_font.h>
#include <text/cp932.h>

#include <QColor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <array>
#include <string>

namespace qnd {
namespace {

// Keys the view lets pass without moving the focus: a modifier pressed on its
// own must not take the user away from the text.
constexpr std::array kModifierKeys = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr,
                                      Qt::Key_Meta};

bool IsModifierKey(int key)
{
    for (Qt::Key modifier : kModifierKeys)
        if (key == modifier)
            return true;
    return false;
}

// Keys the view answers itself rather than handing the user back to the
// keyword box: selecting the whole text and copying it.
bool IsSelectionKey(const QKeyEvent& event)
{
    return event.matches(QKeySequence::SelectAll) || event.matches(QKeySequence::Copy);
}

// The focus mark: every other pixel of the viewport's outline in the text
// colour, drawn only while the view has the focus, so that the unfocused
// view looks exactly as before.
void DrawFocusDots(QPainter& painter, const QRect& area, const QColor& color)
{
    painter.setPen(color);
    auto dot = [&](int x, int y) {
        if ((x + y) % 2 == 0)
            painter.drawPoint(x, y);
    };
    for (int x = area.left(); x <= area.right(); ++x) {
        dot(x, area.top());
        dot(x, area.bottom());
    }
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        dot(area.left(), y);
        dot(area.right(), y);
    }
}

} // namespace

CardTextView::CardTextView(const QString& family, QWidget* parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    // Read-only alone lets the mouse select; the caret and keyboard
    // selection need the keyboard flag as well.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // A run without a break point wider than the view wraps inside itself
    // (QTextEdit's default, stated here because the view relies on it). The
    // layout of such a run still grows faster than its length, which is why
    // the card text is cut at CardTextLimits.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    viewport()->setCursor(Qt::ArrowCursor);

    setFont(JapaneseUiFont(family, kCardTextPixelHeight));
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ToQColor(kCardTextBackground));
    colors.setColor(QPalette::Text, ToQColor(kCardTextFontColor));
    setPalette(colors);

    setScrollBars(true);
    updateLineStep();
    insertionFormat_.setForeground(ToQColor(defaultColor_));
}

void CardTextView::clearLines()
{
    document()->clear();
    hasLines_ = false;
    insertionFormat_ = QTextCharFormat();
    insertionFormat_.setForeground(ToQColor(defaultColor_));
}

void CardTextView::setDefaultTextColor(Color color)
{
    if (color != defaultColor_) {
        // The caret and any text without a colour of its own are drawn in it.
        QPalette colors = palette();
        colors.setColor(QPalette::Text, ToQColor(color));
        setPalette(colors);
        defaultColor_ = color;
    }
    setInsertionColor(color);
}

void CardTextView::setInsertionColor(Color color)
{
    insertionFormat_.setForeground(ToQColor(color));
}

void CardTextView::appendLine(std::string_view sjis)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    insertLine(cursor, sjis);
    placeCaret(cursor);
}

void CardTextView::appendLines(const std::vector<CardTextLine>& lines)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // One edit: the document is laid out once for all the lines, not once
    // for each (which grows with the square of their number).
    cursor.beginEditBlock();
    for (const CardTextLine& line : lines) {
        setInsertionColor(line.color);
        insertLine(cursor, line.text);
    }
    cursor.endEditBlock();
    placeCaret(cursor);
}

void CardTextView::insertLine(QTextCursor& cursor, std::string_view sjis)
{
    if (hasLines_)
        cursor.insertBlock(QTextBlockFormat(), insertionFormat_);
    else
        cursor.setBlockCharFormat(insertionFormat_); // an empty line keeps its colour too
    cursor.insertText(QString::fromStdString(ToUtf8(sjis)), insertionFormat_);
    hasLines_ = true;
}

// Moving the caret makes QTextEdit bring it into view; appending must leave
// the scroll position where it was.
void CardTextView::placeCaret(const QTextCursor& cursor)
{
    QScrollBar* bar = verticalScrollBar();
    const int top = bar->value();
    setTextCursor(cursor);
    bar->setValue(top);
}

void CardTextView::placeCaretAtStart()
{
    placeCaret(QTextCursor(document()));
}

void CardTextView::scrollLines(int delta)
{
    const auto action =
        delta < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    for (int i = delta < 0 ? -delta : delta; i > 0; --i)
        verticalScrollBar()->triggerAction(action);
}

void CardTextView::setScrollBars(bool shown)
{
    // A rich edit control hides its vertical bar while the text fits rather
    // than showing it disabled, hence "as needed".
    setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CardTextView::applySettings(const Settings& settings)
{
    setScrollBars(!settings.noScrollBar);
    setWheelLineScroll(settings.noScrollBar);
}

void CardTextView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Up) {
        scrollLines(-1);
    } else if (key == Qt::Key_Down) {
        scrollLines(1);
    } else if (!IsModifierKey(key) && !IsSelectionKey(*event) && keywordBox_) {
        // The key itself stays with the view: only the keys typed after it
        // reach the keyword box.
        keywordBox_->setFocus(Qt::OtherFocusReason);
        QTextEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CardTextView::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    DrawFocusDots(painter, viewport()->rect(), ToQColor(kCardTextFontColor));
}

// The whole outline is repainted, not only the caret's line.
void CardTextView::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    viewport()->update();
}

void CardTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    viewport()->update();
}

void CardTextView::wheelEvent(QWheelEvent* event)
{
    handleWheelNotches(event->angleDelta().y());
    QTextEdit::wheelEvent(event);
}

void CardTextView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateLineStep();
    QTextEdit::changeEvent(event);
}

void CardTextView::updateLineStep()
{
    verticalScrollBar()->setSingleStep(QFontMetrics(font()).lineSpacing());
}

// Rotation is counted across events, as fine-grained wheels and touchpads
// send fractions of a notch; each full notch is one line when the wheel's
// line scroll is on.
void CardTextView::handleWheelNotches(int angleDelta)
{
    const int notches = wheel_.Add(angleDelta); // negative towards the user: down
    if (wheelLineScroll_ && notches != 0)
        scrollLines(-notches);
}

void FillCardText(CardTextView& view, const CardRecord& card, const CardData& data)
{
    view.clearLines();
    view.setDefaultTextColor(kCardTextHeadColor);
    view.appendLines(CardTextLines(card, data));
    // A reader coming to the view reads the card from its first line.
    view.placeCaretAtStart();
}

} // namespace qnd
