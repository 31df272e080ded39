#pragma once

#include <QDialog>

class QLineEdit;

namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::sqltools {

// Moves the caret of an SQL text control to the line typed, centred in view.
class TfrmGoto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGoto(widgets::SqlTextEdit* editor, QWidget* parent = nullptr);

    QLineEdit* edtNumberLine;

    // Moves the editor to a 1-based line, centred in view.
    static void goToLine(widgets::SqlTextEdit* editor, int line);

private:
    void OkClick();

    widgets::SqlTextEdit* m_editor;
};

} // namespace qm::sqltools
