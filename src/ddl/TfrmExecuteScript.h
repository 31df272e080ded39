#pragma once

#include "ddl/DdlRun.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::ddl {

// The confirmation dialog of every structure change: shows the DDL text, runs it in a transaction of its
// own, shows the server's error, and commits ("Gravar") or rolls back ("Cancelar") as the user decides.
class TfrmExecuteScript : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExecuteScript(QWidget* parent = nullptr);
    ~TfrmExecuteScript() override;

    // Connects (throws fb::Error when the database cannot be opened), shows the text, starts the
    // transaction and executes the text; a failure lands in the error memo. A shown text, when given,
    // is what the dialog shows (and copies) instead of the text it runs: a statement with a password.
    void prepare(const core::ConnectionValues& target, const QString& ddlText, bool split,
                 const QString& shownText = {});
    // True once the user committed.
    bool result() const { return m_result; }

    widgets::SqlTextEdit* synDDL;
    QPlainTextEdit* mmErrorInfo;
    QPushButton* SpTBXButton1; // "Gravar"
    QPushButton* SpTBXButton2; // "Cancelar"
    QPushButton* SpTBXButton3; // "Copiar Erro"

public slots:
    // Closing the dialog any other way than "Gravar" rolls back, as "Cancelar" does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SpTBXButton1Click();
    void SpTBXButton2Click();
    void SpTBXButton3Click();
    void mmErrorInfoChange();
    void FormShow();

    QLabel* m_header;
    QSplitter* m_splitter;
    std::unique_ptr<DdlRun> m_run;
    bool m_result = false;
    bool m_namesLoaded = false;
};

// Shows the DDL text in the dialog, executes it (split into statements or whole) on a connection of its
// own to server:path (or the path alone), and returns true when the user committed. An empty text
// returns false at once; a database that cannot be opened shows its error and returns false.
bool RunDDL(const QString& databasePath, const QString& userName, const QString& password,
            const QString& serverName, const QString& ddlText, const QString& captionSuffix,
            const QString& clientLibrary, bool split);
// The same on a window's connection values.
bool RunDDL(const core::ConnectionValues& target, const QString& ddlText, const QString& captionSuffix,
            bool split);
// The same, the dialog showing shownText (the text with its passwords masked) instead of the text it
// runs. A runner installed with setDdlRunner gets the text to run.
bool RunDDL(const core::ConnectionValues& target, const QString& ddlText, const QString& captionSuffix,
            bool split, const QString& shownText);

// What RunDDL does instead of the dialog: tests run the text without a screen (see ddl::runAndCommit)
// and see what would have been shown. An empty runner restores the dialog.
using DdlRunner = std::function<bool(const core::ConnectionValues& target, const QString& ddlText,
                                     const QString& captionSuffix, bool split)>;
void setDdlRunner(DdlRunner runner);

} // namespace qm::ddl
