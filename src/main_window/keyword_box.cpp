#include <main_window/keyword_box.h>

#include <platform/input_method_switch.h>

#include <QFocusEvent>
#include <QKeyEvent>

namespace qnd {

KeywordBox::KeywordBox(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
}

InputMethodSwitch& KeywordBox::inputMethodSwitch()
{
    if (imeSwitch_ == nullptr)
        imeSwitch_ = new InputMethodSwitch(this);
    return *imeSwitch_;
}

void KeywordBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (imeMode_ == ImeMode::Hiragana)
        inputMethodSwitch().switchOnSoon();
}

// Losing the focus leaves the input method as it is; only a switch not yet
// sent, or still waiting for the input method, is dropped, since it would
// reach whatever has the focus now.
void KeywordBox::focusOutEvent(QFocusEvent* event)
{
    if (imeSwitch_ != nullptr)
        imeSwitch_->cancel();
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
