#include <qnd_main/keyword_box.h>

#include <platform/input_method_switch.h>

#include <QFocusEvent>

namespace qnd {

KeywordBox::KeywordBox(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
}

InputMethodSwitch& KeywordBox::Switch()
{
    if (imeSwitch_ == nullptr)
        imeSwitch_ = new InputMethodSwitch(this);
    return *imeSwitch_;
}

void KeywordBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (imeMode_ == ImeMode::imHira)
        Switch().SwitchOnSoon();
}

// Losing the focus leaves the input method as it is; only a switch still
// waiting to be sent is dropped, since it would reach whatever has the focus
// now.
void KeywordBox::focusOutEvent(QFocusEvent* event)
{
    if (imeSwitch_ != nullptr)
        imeSwitch_->Cancel();
    QLineEdit::focusOutEvent(event);
}

} // namespace qnd
