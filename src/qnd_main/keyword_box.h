#pragma once
// `edt_keyword`: the borderless keyword box. Besides the text it records the
// input-method mode the settings ask for; the mode is read each time the
// box gains the focus, so a change takes effect at the next focus.
#include <QLineEdit>

namespace qnd {

enum class ImeMode {
    imHira,     // switch the input method on for hiragana at each focus
    imDontCare, // leave the input method as the user has it
};

class KeywordBox : public QLineEdit {
    Q_OBJECT
public:
    explicit KeywordBox(QWidget* parent = nullptr);

    void SetImeMode(ImeMode mode) { imeMode_ = mode; }
    ImeMode GetImeMode() const { return imeMode_; }

private:
    ImeMode imeMode_ = ImeMode::imHira;
};

} // namespace qnd
