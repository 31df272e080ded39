#include "comparer/TIBSQLExec.h"

#include "comparer/TFBScriptParser.h"
#include "fb/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace qm::comparer {

std::optional<BlobAddress> BlobAddress::parse(const QString& paramName, QString& error) {
    if (paramName.size() != 18 || paramName[0].toUpper() != QLatin1Char('H') ||
        paramName[9] != QLatin1Char('_')) {
        error = QStringLiteral("Unknown Params-format for Boob-address.");
        return std::nullopt;
    }
    bool okOffset = false, okCount = false;
    BlobAddress a;
    a.offset = paramName.mid(1, 8).toLongLong(&okOffset, 16);
    a.count = paramName.mid(10, 8).toLongLong(&okCount, 16);
    if (!okOffset || !okCount || a.offset < 0 || a.count < 0) {
        error = QStringLiteral("Invalid HEX-value in Blob-address.");
        return std::nullopt;
    }
    return a;
}

TIBSQLExec::TIBSQLExec() = default;
TIBSQLExec::~TIBSQLExec() = default;

void TIBSQLExec::Clear() {
    TCustomSQLExec::Clear();
    m_blobFile.reset();
}

void TIBSQLExec::ApplyOptionsToConnection() {
    if (!DBCConnection)
        return;
    DBCConnection->ConnectOptions = ConnectOptions;
    DBCConnection->EngineOptions.SQLDialect = IBServerOptions.SQLDialect;
    DBCConnection->EngineOptions.DBCharSet = IBServerOptions.DBCharSet;
}

bool TIBSQLExec::LoadScript(const QStringList& lines) {
    return LoadScriptFromText(lines.join(QLatin1Char('\n')));
}

bool TIBSQLExec::LoadScriptFromText(const QString& text) {
    Clear();
    ResetErrors();
    Log(QStringLiteral("Loading script..."));
    TFBScriptParser parser(ScriptFileName);
    parser.parse(text);
    for (const QString& error : parser.errorTexts())
        ReportError(error);
    for (const TStatement& parsed : parser.statements()) {
        std::unique_ptr<TStatement> st = OnStatementCreate ? OnStatementCreate() : nullptr;
        if (!st)
            st = std::make_unique<TStatement>();
        *st = parsed;
        Add(std::move(st));
    }
    // The connection and server options the script set.
    if (parser.database)
        TakeDatabaseClause(*parser.database);
    if (parser.charset)
        IBServerOptions.DBCharSet = *parser.charset;
    if (parser.dialect)
        IBServerOptions.SQLDialect = *parser.dialect;
    Log(QStringLiteral("Script loaded."));
    return parser.errors().empty();
}

bool TIBSQLExec::LoadScriptFromStream(QIODevice& stream) {
    const QByteArray bytes = stream.readAll();
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return LoadScriptFromText(text);
}

bool TIBSQLExec::LoadScriptFromFile(const QString& fileName) {
    ScriptFileName = fileName;
    if (OnLoadScript) {
        QString text;
        if (!OnLoadScript(fileName, text)) {
            Clear();
            ResetErrors();
            ReportError(QStringLiteral("File not found: ") + fileName);
            return false;
        }
        return LoadScriptFromText(text);
    }
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        Clear();
        ResetErrors();
        ReportError(QStringLiteral("File not found: ") + fileName);
        return false;
    }
    return LoadScriptFromStream(file);
}

bool TIBSQLExec::Execute() {
    ResetErrors();
    SetCurrent(-1);
    if (m_statements.empty()) {
        Log(QStringLiteral("Update script is empty."));
        return true;
    }
    if (!DBCConnection) {
        ReportError(QStringLiteral("TIBSQLExec(") + Name +
                    QStringLiteral("): Connection property not assigned."));
        return false;
    }
    const bool wasConnected = DBCConnection->Connected();
    Log(QStringLiteral("Updating target database..."));
    const int last = Count() - 1;
    if (OnProgressUpdate)
        OnProgressUpdate(0, last);
    bool result = true;
    for (int i = 0; i < Count(); ++i) {
        if (!result && BreakOnError) {
            Log(QStringLiteral("< Break on Error! >"));
            break;
        }
        SetCurrent(i);
        if (OnBeforeStatementExecute)
            OnBeforeStatementExecute(i);
        TStatement& st = Statement(i);
        if (st.skip) {
            if (FullLog) {
                Log(QStringLiteral("< Skipping statement >:"));
                for (const QString& line : st.lines)
                    Log(QStringLiteral("// ") + line);
            } else {
                Log(QStringLiteral("< Skipping statement >: ") + st.shortDescription());
            }
        } else if (!ExecuteStatement(st)) {
            result = false;
        }
        if (OnProgressUpdate)
            OnProgressUpdate(i, last);
        if (OnAfterStatementExecute)
            OnAfterStatementExecute(i);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    m_blobFile.reset();
    try {
        if (DBCConnection->InTransaction())
            DBCConnection->Commit();
        if (!wasConnected)
            DBCConnection->Disconnect();
    } catch (const fb::Error& e) {
        ReportError(e.message());
    }
    if (ErrorCount() != 0) {
        Log(QStringLiteral("< Script executed: ") + QString::number(ErrorCount()) +
            QStringLiteral(" errors... >"));
        return false;
    }
    Log(QStringLiteral("< Script executed succesfully! >"));
    return true;
}

bool TIBSQLExec::ExecuteStatement(TStatement& st) {
    st.error.clear();
    switch (st.type) {
    case StmtType::SetNames:
        IBServerOptions.DBCharSet = st.objName;
        return true;
    case StmtType::Connect:
        return ConnectStatement(st);
    case StmtType::Reconnect:
        Log(QStringLiteral("ReConnect..."));
        try {
            DBCConnection->Disconnect();
            ApplyOptionsToConnection();
            DBCConnection->Connect();
            return true;
        } catch (const fb::Error& e) {
            st.error = e.message();
            ReportError(e.message());
            return false;
        }
    case StmtType::CreateDatabase:
        return CreateDatabaseStatement(st);
    case StmtType::SetBlobFile:
        return OpenBlobFile(st);
    case StmtType::Sql:
    case StmtType::ProcedureBody:
    case StmtType::TriggerBody:
    case StmtType::BlobInsert:
    case StmtType::BlobUpdate:
    case StmtType::BlobDelete: {
        if (!RequireConnection(st))
            return false;
        const QString text = st.text().trimmed();
        if (FullLog)
            Log(QStringLiteral("< Exec SQL >:") + QLatin1Char('\n') + text);
        else
            Log(QStringLiteral("< Exec SQL >: ") + st.shortDescription());
        return ExecuteSql(st, text, st.type >= StmtType::BlobInsert);
    }
    case StmtType::Description: {
        if (!RequireConnection(st))
            return false;
        const QString text = st.text().trimmed();
        if (FullLog)
            Log(QStringLiteral("< Update Description >:") + QLatin1Char('\n') + text);
        else
            Log(QStringLiteral("<Update Description>"));
        // System tables are read-only: descriptions are set with COMMENT ON.
        const QString sql =
            text.startsWith(QLatin1String("COMMENT"), Qt::CaseInsensitive) ? text : commentOnSql(st);
        if (sql.isEmpty()) {
            st.error = QStringLiteral("Unknown Comment-statement");
            ReportError(st.error);
            return false;
        }
        return ExecuteSql(st, sql, false);
    }
    default:
        return true;
    }
}

bool TIBSQLExec::RequireConnection(TStatement& st) {
    if (DBCConnection->Connected())
        return true;
    st.error = QStringLiteral("Disconnected from database...");
    ReportError(st.error);
    return false;
}

void TIBSQLExec::TakeDatabaseClause(const DatabaseClause& clause) {
    ConnectOptions.DatabaseName = clause.database;
    if (clause.user)
        ConnectOptions.UserName = *clause.user;
    if (clause.password)
        ConnectOptions.Password = *clause.password;
    if (clause.role)
        ConnectOptions.RoleName = *clause.role;
}

bool TIBSQLExec::ExecuteSql(TStatement& st, const QString& sql, bool blobParams) {
    std::unique_ptr<TDBCCustomQuery> query;
    try {
        if (!DBCConnection->InTransaction())
            DBCConnection->StartTransaction();
        query = DBCConnection->CreateQuery();
        query->SetSQL(sql, blobParams);
        if (blobParams && !FillBlobParams(*query)) {
            st.error = QStringLiteral("Blob parameters not filled.");
            query->Clear();
            DBCConnection->Rollback();
            return false;
        }
        query->ExecQuery();
        query->Clear();
        if (DBCConnection->InTransaction())
            DBCConnection->Commit();
        return true;
    } catch (const fb::Error& e) {
        st.error = e.message();
        ReportError(e.message());
        if (query)
            query->Clear();
        try {
            DBCConnection->Rollback();
        } catch (const fb::Error& rollbackError) {
            ReportError(rollbackError.message());
        }
        return false;
    }
}

void TIBSQLExec::ConnectedLog() {
    Log(QStringLiteral("Connect: \"") + ConnectOptions.DatabaseName + QLatin1Char('"'));
    QString line = QStringLiteral("Dialect: ") + QString::number(DBCConnection->EngineOptions.SQLDialect) +
                   QLatin1Char('.');
    const QString charset = DBCConnection->EngineOptions.DBCharSet;
    if (!charset.isEmpty())
        line += QStringLiteral(" DBCharSet: ") + charset + QLatin1Char('.');
    Log(line);
}

bool TIBSQLExec::ConnectStatement(TStatement& st) {
    try {
        if (DBCConnection->Connected())
            DBCConnection->Disconnect();
        TakeDatabaseClause(DatabaseClause::parse(st.text()));
        ApplyOptionsToConnection();
        DBCConnection->Connect();
        ConnectedLog();
        return true;
    } catch (const fb::Error& e) {
        st.error = e.message();
        ReportError(e.message());
        return false;
    }
}

bool TIBSQLExec::CreateDatabaseStatement(TStatement& st) {
    try {
        if (DBCConnection->Connected())
            DBCConnection->Disconnect();
        const DatabaseClause clause = DatabaseClause::parse(st.text());
        TakeDatabaseClause(clause);
        ApplyOptionsToConnection();
        TDBCCreateOptions create;
        create.pageSize = clause.pageSize.value_or(0);
        create.defaultCharset = clause.charset.value_or(QString());
        DBCConnection->CreateDatabase(create);
    } catch (const fb::Error& e) {
        st.error = QStringLiteral("Cann't create database.") + QLatin1Char('\n') + e.message();
        ReportError(st.error);
        return false;
    }
    try {
        DBCConnection->Connect();
        ConnectedLog();
        return true;
    } catch (const fb::Error& e) {
        st.error = e.message();
        ReportError(e.message());
        return false;
    }
}

bool TIBSQLExec::OpenBlobFile(const TStatement& st) {
    m_blobFile.reset();
    QString name = st.objName;
    if (QFileInfo(name).isRelative()) {
        if (ScriptFileName.isEmpty()) {
            ReportError(QStringLiteral("ScriptFileName not specified (for BlobFile)."));
            return false;
        }
        name = QFileInfo(ScriptFileName).absoluteDir().filePath(name);
    }
    auto file = std::make_unique<QFile>(name);
    if (!QFileInfo(name).isFile() || !file->open(QIODevice::ReadOnly)) {
        ReportError(QStringLiteral("BlobFile not found: ") + name);
        return false;
    }
    m_blobFile = std::move(file);
    return true;
}

bool TIBSQLExec::FillBlobParams(TDBCCustomQuery& query) {
    const QStringList names = query.ParamNames();
    for (int i = 0; i < names.size(); ++i) {
        if (!m_blobFile) {
            ReportError(QStringLiteral("BlobFileName not specified for Params fill."));
            return false;
        }
        QString error;
        const auto address = BlobAddress::parse(names[i], error);
        if (!address) {
            ReportError(error);
            return false;
        }
        if (address->offset + address->count > m_blobFile->size() || !m_blobFile->seek(address->offset)) {
            ReportError(QStringLiteral("Blob-address beyond the end of the BlobFile: ") + names[i]);
            return false;
        }
        const QByteArray bytes = m_blobFile->read(address->count);
        if (bytes.size() != address->count) {
            ReportError(QStringLiteral("Blob-address beyond the end of the BlobFile: ") + names[i]);
            return false;
        }
        query.SetParamBytes(i, bytes);
    }
    return true;
}

} // namespace qm::comparer
