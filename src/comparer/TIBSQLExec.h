#pragma once

#include "comparer/TCustomSQLExec.h"

#include <QFile>
#include <QIODevice>
#include <memory>
#include <optional>

namespace qm::comparer {

struct DatabaseClause;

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
class TIBSQLExec : public TCustomSQLExec {
public:
    TIBSQLExec();
    ~TIBSQLExec() override;

    QString ScriptFileName; // of a script loaded from a file; blob files are found beside it

    // Loading: the list is replaced by the script's statements; parser errors are reported and counted.
    // Each returns true when the script had no errors.
    bool LoadScript(const QStringList& lines);
    bool LoadScriptFromText(const QString& text);
    bool LoadScriptFromStream(QIODevice& stream);
    bool LoadScriptFromFile(const QString& fileName);

    // Runs the whole list; true when no statement failed.
    bool Execute();

    // Hands the engine's connection and server options to the adapter (before connecting it).
    void ApplyOptionsToConnection();

    void Clear() override;

private:
    bool ExecuteStatement(TStatement& st);
    bool RequireConnection(TStatement& st);
    void TakeDatabaseClause(const DatabaseClause& clause);
    bool ExecuteSql(TStatement& st, const QString& sql, bool blobParams);
    bool ConnectStatement(TStatement& st);
    bool CreateDatabaseStatement(TStatement& st);
    bool OpenBlobFile(const TStatement& st);
    bool FillBlobParams(TDBCCustomQuery& query);
    void ConnectedLog();

    std::unique_ptr<QFile> m_blobFile;
};

} // namespace qm::comparer
