#pragma once

#include <QLineEdit>

namespace qm::widgets {

// A single-line edit whose typed characters are masked. It takes the first installed of the fonts
// "Tahoma", "Arial" and "MS Sans Serif" (and keeps the default font when none is).
class TPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPasswordEdit(QWidget* parent = nullptr);
};

} // namespace qm::widgets
