#include <qnd_main/keyword_box.h>

namespace qnd {

KeywordBox::KeywordBox(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
}

} // namespace qnd
