#include <main_window/keyword_box.h>

#include <platform/input_method_switch.h>
#include <platform/key_hold.h>
#include <platform/ui_font.h>

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QResizeEvent>

namespace qnd {

namespace {

// QLineEdit's fixed gap above a top-aligned line.
constexpr int kLineEditTopGap = 1;

} // namespace

KeywordBox::KeywordBox(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    keepBaseline();
}

// Centred, QLineEdit would centre the ink of the text it holds, so a "j"
// would lift the whole line. Top-aligned, with the top margin set here, the
// baseline stays where the face's em box puts it in a character cell
// centred on the box, whatever is typed and whatever the face's line
// spacing.
void KeywordBox::keepBaseline()
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int cellTop = (height() - font().pixelSize()) / 2;
    const int top =
        cellTop + CellBaseline(font()) - QFontMetrics(font()).ascent() - kLineEditTopGap;
    if (textMargins().top() != top)
        setTextMargins(0, top, 0, 0);
}

void KeywordBox::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        keepBaseline();
}

void KeywordBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    keepBaseline();
}

void KeywordBox::setInputMethodSwitch(InputMethodSwitch* imeSwitch)
{
    imeSwitch_ = imeSwitch;
    connect(imeSwitch_, &InputMethodSwitch::settled, this, &KeywordBox::releaseKeys);
}

InputMethodSwitch& KeywordBox::inputMethodSwitch()
{
    if (imeSwitch_ == nullptr)
        setInputMethodSwitch(new InputMethodSwitch(this));
    return *imeSwitch_;
}

KeyHold& KeywordBox::keyHold()
{
    if (keyHold_ == nullptr)
        keyHold_ = new KeyHold(this);
    return *keyHold_;
}

void KeywordBox::releaseKeys()
{
    if (keyHold_ != nullptr)
        keyHold_->release();
}

void KeywordBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (imeMode_ == ImeMode::Hiragana) {
        keyHold().hold();
        inputMethodSwitch().switchOnSoon();
    }
}

// Losing the focus leaves the input method as it is; only a switch not yet
// sent, or still waiting for the input method, is dropped, since it would
// reach whatever has the focus now. Keys held for it go on at once, to what
// has the focus now, as they would have without the wait.
void KeywordBox::focusOutEvent(QFocusEvent* event)
{
    if (imeSwitch_ != nullptr)
        imeSwitch_->cancel();
    releaseKeys();
    QLineEdit::focusOutEvent(event);
}

void KeywordBox::keyPressEvent(QKeyEvent* event)
{
    const bool down = event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown;
    if (down && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && results_) {
        results_->setFocus(Qt::TabFocusReason);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace qnd
