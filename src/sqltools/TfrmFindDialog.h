#pragma once

#include "sqltools/TextSearch.h"
#include "widgets/SqlTextEdit.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qm::sqltools {

// The find component of a window: searches one control (an SQL text control, a plain memo or a rich
// text control; setting one clears the others), selects what it finds and opens the shared find dialog.
class TFindText : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setSynMemo(widgets::SqlTextEdit* control);
    void setMemo(QPlainTextEdit* control);
    void setRichEdit(QTextEdit* control);
    widgets::SqlTextEdit* SynMemo() const { return m_synMemo; }
    QPlainTextEdit* Memo() const { return m_memo; }
    QTextEdit* RichEdit() const { return m_richEdit; }
    // Whichever control is set, or null.
    QWidget* control() const;

    bool CaseSensitive() const { return m_search.caseSensitive(); }
    void setCaseSensitive(bool on) { m_search.setCaseSensitive(on); }
    TextSearch& search() { return m_search; }

    // Searching the control: true when an occurrence was found and selected.
    bool FindFirst();
    bool FindNext();

    // The control's whole text, its selection (0-based characters; none when empty), and changes to it.
    QString text() const;
    std::optional<TextMatch> selection() const;
    void select(const TextMatch& match);
    // Replaces the selection by the replacement text and selects what was inserted.
    void replaceSelection();
    void setWholeText(const QString& text);

    // Shows the find dialog (one for the whole program) bound to this component, without blocking.
    virtual void Execute();

private:
    bool selectFound(const std::optional<TextMatch>& match);

    QPointer<widgets::SqlTextEdit> m_synMemo;
    QPointer<QPlainTextEdit> m_memo;
    QPointer<QTextEdit> m_richEdit;

protected:
    TextSearch m_search;
};

class TfrmFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFindDialog(QWidget* parent = nullptr);

    void setComponent(TFindText* component) { m_component = component; }
    TFindText* component() const { return m_component; }
    // The open dialog, if any.
    static TfrmFindDialog* instance();

    QLineEdit* edtTexto;
    QPushButton* btnProcurar;
    QPushButton* btnProcurarProx;
    QCheckBox* chkCaseSensitive;

private:
    QPointer<TFindText> m_component;
};

} // namespace qm::sqltools
