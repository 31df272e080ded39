/*
 * A masked password field that switches its font family to the first of three listed families
 * installed on the system; the loop stops at the first match.
 */
#include "widgets/TPasswordEdit.h"

#include <QFontDatabase>

namespace qm::widgets {

TPasswordEdit::TPasswordEdit(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    const QStringList installed = QFontDatabase::families();
    for (const char* name : {"Tahoma", "Arial", "MS Sans Serif"}) {
        if (installed.contains(QLatin1String(name))) {
            QFont f = font();
            f.setFamily(QLatin1String(name));
            setFont(f);
            break;
        }
    }
}

} // namespace qm::widgets
