#pragma once

#include "core/ConnectionValues.h"
#include "fb/Attachment.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace qm::ddl {

// The text an error shows: what follows the first ":" of its first line (where a prefix names its
// origin), trimmed; the whole message, trimmed, when the first line has no ":".
QString errorDisplayText(const QString& message);

// One run of a DDL text on a connection and transaction of its own: the statements are executed in
// order until one fails; the transaction stays open until commit() or rollback(), and is rolled back
// when the object goes away undecided.
class DdlRun {
public:
    // Opens the connection; throws fb::Error when it cannot.
    explicit DdlRun(const core::ConnectionValues& target);
    ~DdlRun();
    DdlRun(const DdlRun&) = delete;
    DdlRun& operator=(const DdlRun&) = delete;

    // Starts the transaction and executes the text: split into statements (SET TERM lines and empty
    // statements are not sent), or whole as one statement. False when a statement failed; the
    // statements before it stay in the open transaction.
    bool execute(const QString& text, bool split);
    // The shown text of the error that stopped execute() (or commit()), empty when there was none.
    const QString& errorText() const { return m_errorText; }
    // Statements sent to the server and accepted.
    int executedCount() const { return m_executed; }

    // The user tables' names, for highlighting, read in the run's transaction.
    QStringList tableNames();

    // False, with errorText() set, when the server refuses the commit; the transaction then stays
    // open, to be rolled back.
    bool commit();
    void rollback();
    bool isActive() const;

private:
    fb::Attachment m_attachment;
    std::unique_ptr<fb::Transaction> m_transaction;
    QString m_errorText;
    int m_executed = 0;
};

// Runs a DDL text and commits it, without asking: true when every statement ran and the commit held;
// the error text goes to errorText when given. What the DDL dialog does when the user says "Gravar" at
// once (tests, and callers that confirmed already).
bool runAndCommit(const core::ConnectionValues& target, const QString& ddlText, bool split,
                  QString* errorText = nullptr);

} // namespace qm::ddl
