#pragma once
// The borderless keyword box. Besides the text it records the
// input-method mode the settings ask for; the mode is read each time the
// box gains the focus, so a change takes effect at the next focus. In
// Hiragana, the keys typed while the switch is under way wait for it (see
// KeyHold), so the first keys after a focus are kana too.
#include <QLineEdit>
#include <QPointer>

class QEvent;
class QFocusEvent;
class QKeyEvent;
class QResizeEvent;

namespace qnd {

class InputMethodSwitch;
class KeyHold;

enum class ImeMode {
    Hiragana,   // switch the input method on for hiragana at each focus
    AsUserLeft, // leave the input method as the user has it
};

class KeywordBox : public QLineEdit {
    Q_OBJECT
public:
    explicit KeywordBox(QWidget* parent = nullptr);

    void setImeMode(ImeMode mode) { imeMode_ = mode; }
    ImeMode imeMode() const { return imeMode_; }

    // The switch the box asks at each focus in Hiragana; without one given,
    // the box makes its own, for the input method Qt talks to, at the first
    // such focus. The box does not own a given switch.
    void setInputMethodSwitch(InputMethodSwitch* imeSwitch);
    // Where the keys wait; without one given, the box makes its own for its
    // window's X keys at the first such focus. The box does not own a given
    // hold.
    void setKeyHold(KeyHold* hold) { keyHold_ = hold; }

    // Where Down and Page Down take the keyboard focus: the result list, the
    // next thing down the window. None when null; the box has no use for
    // the keys itself, holding a single line.
    void setResultsWidget(QWidget* results) { results_ = results; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    InputMethodSwitch& inputMethodSwitch();
    KeyHold& keyHold();
    void releaseKeys();
    void keepBaseline();

    ImeMode imeMode_ = ImeMode::Hiragana;
    InputMethodSwitch* imeSwitch_ = nullptr;
    KeyHold* keyHold_ = nullptr;
    QPointer<QWidget> results_;
};

} // namespace qnd
