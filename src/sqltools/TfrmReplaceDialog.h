#pragma once

#include "sqltools/TfrmFindDialog.h"

namespace qm::sqltools {

// The replace component: the find component plus a replacement text and the question before each
// single replacement (PromptOnFind); it opens the shared replace dialog.
class TReplaceText : public TFindText {
    Q_OBJECT
public:
    using TFindText::TFindText;

    bool PromptOnFind() const { return m_promptOnFind; }
    void setPromptOnFind(bool on) { m_promptOnFind = on; }

    // Replaces every occurrence; returns how many.
    int ReplaceAll();

    void Execute() override;

private:
    bool m_promptOnFind = false;
};

class TfrmReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReplaceDialog(QWidget* parent = nullptr);

    void setComponent(TReplaceText* component) { m_component = component; }
    TReplaceText* component() const { return m_component; }
    static TfrmReplaceDialog* instance();
    bool started() const { return m_started; }

    QLineEdit* edtFind;
    QLineEdit* edtReplace;
    QPushButton* btnLocalizar;
    QPushButton* btnSubstituir;
    QPushButton* btnSubstituirTudo;
    QPushButton* btnCancelar;
    QCheckBox* chkCaseSensitive;
    QCheckBox* chkPrompt;

private:
    void storeTexts();
    void LocalizarClick();
    void SubstituirClick();
    void SubstituirTudoClick();

    QPointer<TReplaceText> m_component;
    bool m_started = false;
};

} // namespace qm::sqltools
