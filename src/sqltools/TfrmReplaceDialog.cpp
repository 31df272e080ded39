/*
 * Implements the replace component and one replace window shared by every replace component.
 * Execute builds the window on first use and keeps it in a guarded pointer that turns null when
 * the window closes and deletes itself, then points the window at the calling component. Before
 * each find or replace, the window's buttons copy the search and replacement texts into the
 * component's search. m_started decides whether Find begins again with FindFirst or goes on with
 * FindNext.
 */
#include "sqltools/TfrmReplaceDialog.h"

#include "core/Language.h"
#include "widgets/Ask.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::sqltools {

namespace {

// QPointer becomes null when WA_DeleteOnClose deletes the window, so the next Execute builds a
// fresh one.
QPointer<TfrmReplaceDialog>& sharedReplaceDialog() {
    static QPointer<TfrmReplaceDialog> dialog;
    return dialog;
}

} // namespace

// Works on a copy of the whole text, and writes it back to the control only when at least one
// occurrence was replaced.
int TReplaceText::ReplaceAll() {
    QString whole = text();
    const int count = m_search.replaceAll(whole);
    if (count > 0)
        setWholeText(whole);
    return count;
}

void TReplaceText::Execute() {
    auto& dialog = sharedReplaceDialog();
    // The first caller's control window becomes the parent; later callers reuse the same window
    // and only rebind it.
    if (!dialog)
        dialog = new TfrmReplaceDialog(control() ? control()->window() : nullptr);
    // Rebinding lets one window serve whichever component opened it last.
    dialog->setComponent(this);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

TfrmReplaceDialog* TfrmReplaceDialog::instance() {
    return sharedReplaceDialog();
}

TfrmReplaceDialog::TfrmReplaceDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmReplaceDialog"));
    setWindowTitle(QStringLiteral("Replace Dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Procurar Texto:")), 0, 0);
    edtFind = new QLineEdit;
    edtFind->setObjectName(QStringLiteral("edtFind"));
    layout->addWidget(edtFind, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Substituir Por:")), 1, 0);
    edtReplace = new QLineEdit;
    edtReplace->setObjectName(QStringLiteral("edtReplace"));
    layout->addWidget(edtReplace, 1, 1);
    chkCaseSensitive = new QCheckBox(QStringLiteral("Diferenciar Maísculas / Minúsculas"));
    chkCaseSensitive->setObjectName(QStringLiteral("chkCaseSensitive"));
    layout->addWidget(chkCaseSensitive, 2, 0, 1, 2);
    chkPrompt = new QCheckBox(QStringLiteral("Perguntar antes de Substituir"));
    chkPrompt->setObjectName(QStringLiteral("chkPrompt"));
    layout->addWidget(chkPrompt, 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    btnLocalizar = button("btnLocalizar", "Localizar Próxima");
    btnSubstituir = button("btnSubstituir", "Substituir");
    btnSubstituirTudo = button("btnSubstituirTudo", "Substituir Tudo");
    btnCancelar = button("btnCancelar", "Cancelar");
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2, 4, 1);
    // Fixed to the size the layout asks for once every widget is in place.
    setFixedSize(sizeHint());
    // Editing the search text resets the started flag, so the next Find starts over with
    // FindFirst.
    connect(edtFind, &QLineEdit::textChanged, this, [this] { m_started = false; });
    // clicked, unlike toggled, fires only on user action, so setting the box from code does not
    // write back to the component.
    connect(chkCaseSensitive, &QCheckBox::clicked, this, [this](bool on) {
        if (m_component)
            m_component->setCaseSensitive(on);
    });
    connect(chkPrompt, &QCheckBox::clicked, this, [this](bool on) {
        if (m_component)
            m_component->setPromptOnFind(on);
    });
    connect(btnLocalizar, &QPushButton::clicked, this, &TfrmReplaceDialog::LocalizarClick);
    connect(btnSubstituir, &QPushButton::clicked, this, &TfrmReplaceDialog::SubstituirClick);
    connect(btnSubstituirTudo, &QPushButton::clicked, this, &TfrmReplaceDialog::SubstituirTudoClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::close);
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

// Requires m_component; every caller checks it first.
void TfrmReplaceDialog::storeTexts() {
    m_component->search().setSearchText(edtFind->text());
    m_component->search().setReplaceText(edtReplace->text());
}

void TfrmReplaceDialog::LocalizarClick() {
    if (!m_component)
        return;
    // The first Find after opening the window or editing the text stores the texts and starts from
    // the top of the search; later ones continue.
    if (!m_started) {
        m_started = true;
        storeTexts();
        m_component->FindFirst();
    } else {
        m_component->FindNext();
    }
}

void TfrmReplaceDialog::SubstituirClick() {
    if (!m_component)
        return;
    if (m_component->PromptOnFind() &&
        !widgets::Ask::question(this, QStringLiteral("Deseja substituir texto encontrado?"),
                                QStringLiteral("Substituir texto")))
        return;
    // With no selection the search starts anew, and the text replaced is the match that FindFirst
    // selects.
    if (!m_component->selection()) {
        m_started = true;
        storeTexts();
        // Nothing found: nothing to replace (the replacement is never typed in at the caret).
        if (!m_component->FindFirst())
            return;
    }
    // The texts are stored again so that a replacement text edited after the search began still
    // applies.
    storeTexts();
    m_component->replaceSelection();
    // Moves to the next match, so repeated clicks walk through the text one occurrence at a time.
    m_component->FindNext();
}

void TfrmReplaceDialog::SubstituirTudoClick() {
    if (!m_component)
        return;
    // Counts as started, so a Find after Replace All continues with FindNext.
    m_started = true;
    storeTexts();
    m_component->ReplaceAll();
}

} // namespace qm::sqltools
