/*
 * Asks for a line number and moves the SQL editor to that line. OkClick() parses the typed text
 * and keeps the dialog open with an error when it is not an integer. goToLine() clamps the number
 * to the editor's lines and scrolls so that the line sits near the middle of the view.
 */
#include "sqltools/TfrmGoto.h"

#include "core/Language.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::sqltools {

TfrmGoto::TfrmGoto(widgets::SqlTextEdit* editor, QWidget* parent) : QDialog(parent), m_editor(editor) {
    setObjectName(QStringLiteral("frmGoto"));
    setWindowTitle(QStringLiteral("Ir para"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Número da Linha:")));
    edtNumberLine = new QLineEdit;
    edtNumberLine->setObjectName(QStringLiteral("edtNumberLine"));
    layout->addWidget(edtNumberLine);
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    connect(ok, &QPushButton::clicked, this, &TfrmGoto::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

void TfrmGoto::goToLine(widgets::SqlTextEdit* editor, int line) {
    // Clamps to the range 1 to lines (at least 1) and makes the number 0-based, so 0 or a negative
    // number goes to the first line and a number past the end goes to the last.
    const int index = std::clamp(line, 1, std::max(1, editor->lines())) - 1;
    editor->setCursorPosition(index, 0);
    const long visible = editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    editor->setFirstVisibleLine(std::max(0, index - int(visible / 2)));
    editor->setFocus();
}

void TfrmGoto::OkClick() {
    bool ok = false;
    const int line = edtNumberLine->text().trimmed().toInt(&ok);
    if (!ok) {
        widgets::Ask::error(this,
                            QStringLiteral("'%1' is not a valid integer value").arg(edtNumberLine->text()));
        return;
    }
    // Without an editor the dialog simply closes.
    if (m_editor)
        goToLine(m_editor, line);
    accept();
}

} // namespace qm::sqltools
