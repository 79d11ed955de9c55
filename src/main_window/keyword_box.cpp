#include <main_window/keyword_box.h>

#include <platform/input_method_switch.h>
#include <platform/key_hold.h>

#include <QFocusEvent>

namespace qnd {

KeywordBox::KeywordBox(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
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

} // namespace qnd
