#pragma once

#include "comparer/TCustomSQLExec.h"
#include "comparer/TFBScriptParser.h"

#include <QFile>
#include <QIODevice>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm::comparer {

// A blob data file address: a parameter named H<offset>_<count>, both eight hexadecimal digits.
struct BlobAddress {
    qint64 offset = 0;
    qint64 count = 0;
    // The address, or nullopt with the error text ("Unknown Params-format for Boob-address.",
    // "Invalid HEX-value in Blob-address.").
    static std::optional<BlobAddress> parse(const QString& paramName, QString& error);
};

// The Firebird script engine: loads a script into the statement list and executes it statement by
// statement, each committed on its own, through the connection adapter.
//
// Besides SQL it runs the commands of isql scripts: a statement that gives back rows (SELECT, EXECUTE
// BLOCK with RETURNS, EXECUTE PROCEDURE, ... RETURNING) runs and its rows are counted in the log; display
// settings, SHOW, OUTPUT and SET TRANSACTION are logged as ignored; SET BAIL ON stops the run at an error
// from there on; SET PLANONLY ON makes the statements after it be prepared only; INPUT reads a file in
// place; EXIT ends the script. Text the loader could not read (a parse error) is named by its lines when
// the run passes it, and counted in the run's errors.
class TIBSQLExec : public TCustomSQLExec {
public:
    TIBSQLExec();
    ~TIBSQLExec() override;

    QString ScriptFileName; // of a script loaded from a file; blob and INPUT files are found beside it
    // The character set script files are read in; empty: UTF-8, or for a file that is not UTF-8 the set
    // its first SET NAMES names (see ScriptText.h).
    QString ScriptCharset;
    // Asked before each statement; true stops the run there, as Cancel() does (a signal, a closing window).
    std::function<bool()> StopRequested;

    // Loading: the list is replaced by the script's statements; parser errors are reported and counted.
    // Each returns true when the script had no errors; refused (false) while a run is in progress.
    bool LoadScript(const QStringList& lines);
    bool LoadScriptFromText(const QString& text);
    // A script file's bytes, read in ScriptCharset (see ScriptText.h); text that cannot be read in it is
    // an error naming its line, and nothing of the script is loaded.
    bool LoadScriptFromBytes(const QByteArray& bytes);
    bool LoadScriptFromStream(QIODevice& stream);
    // Any readable file (a pipe too); "File not found: " or "Cannot read ...: " when it cannot be read.
    bool LoadScriptFromFile(const QString& fileName);
    // What the last load could not read, in script order.
    const std::vector<ScriptParseError>& LoadErrors() const { return m_loadErrors; }

    // Runs the whole list; true when no statement failed and the loader found no errors. Refused (false)
    // while a run is in progress.
    bool Execute();

    // Asks the running script to stop before its next statement; the stop is reported as an error
    // ("Script interrupted at line N ...").
    void Cancel() { m_cancelRequested = m_executing; }
    bool IsExecuting() const { return m_executing; }
    // The line (from 1) of the first statement the last run did not execute because it was stopped;
    // 0 when it was not stopped.
    int InterruptedAtLine() const { return m_interruptedAt; }

    // Hands the engine's connection and server options to the adapter (before connecting it).
    void ApplyOptionsToConnection();

    void Clear() override;

private:
    bool ExecuteStatement(TStatement& st);
    bool ReadInput(const QString& fileName, const QString& includingScript, const QString& charset,
                   ScriptInput& input, QString& error) const;
    // Logs the text the loader left out before statement index (or after the last one).
    bool LogLeftOut(size_t& next, size_t index);
    void Interrupt(int index);
    // The header line, then each line of the text (the full log).
    void LogLines(const QString& header, const QString& text);
    bool RequireConnection(TStatement& st);
    void TakeDatabaseClause(const DatabaseClause& clause);
    // rows: the statement gives back rows, which are fetched and counted in the log.
    bool ExecuteSql(TStatement& st, const QString& sql, bool blobParams, bool rows = false);
    bool ConnectStatement(TStatement& st);
    bool CreateDatabaseStatement(TStatement& st);
    bool OpenBlobFile(const TStatement& st);
    // Fills each parameter from the blob data file; throws fb::Error with the reason when it cannot.
    void FillBlobParams(TDBCCustomQuery& query);
    void ConnectedLog();

    std::unique_ptr<QFile> m_blobFile;
    std::vector<ScriptParseError> m_loadErrors;
    QString m_loadedCharset; // the set the loaded script file was read in (empty: UTF-8)
    bool m_executing = false;
    std::atomic<bool> m_cancelRequested = false;
    // The settings of the running script.
    bool m_bail = false;
    bool m_planOnly = false;
    int m_interruptedAt = 0;
    QString m_interruptedWhere; // its line, and the INPUT file it is in
};

} // namespace qm::comparer
