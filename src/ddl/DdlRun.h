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

// The statements of a DDL text in the order the server is to get them, each exactly as written (line
// breaks, indentation and the comments inside it kept) without its terminator. The text is read by the
// script engine's reader: ";" ends a statement except inside a procedure, trigger, function, package or
// block body, SET TERM changes the terminator, and SET TERM lines, empty statements and client settings
// (SET NAMES, SET AUTODDL, display settings, COMMIT) are not among the statements. False, with the reason
// in error, when the text cannot be read (a quote or comment left open, a statement the reader does not
// know, a CONNECT or CREATE DATABASE): nothing of it is to be executed then.
bool splitDdlStatements(const QString& text, QStringList& statements, QString& error);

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

    // Starts the transaction and executes the text: split into statements (splitDdlStatements), or whole
    // as one statement. False when a statement failed, or when the text could not be split (nothing is
    // executed then); the statements before a failed one stay in the open transaction.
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
