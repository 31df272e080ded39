/*
 * Loads a Firebird script into the inherited statement list and runs it statement by statement.
 * Raw bytes are decoded by readScriptText, and the text is split by a TFBScriptParser whose
 * OnInput callback reads INPUT files through ReadInput. Parse errors are kept in m_loadErrors
 * beside the statements, and the database, charset and dialect clauses found while parsing become
 * the engine's options. Execute holds m_executing for the whole run, logs the left-out texts as it
 * passes them, and dispatches each statement through ExecuteStatement, which also tracks BAIL and
 * PLANONLY. Each SQL statement runs in its own transaction in ExecuteSql, committed on success and
 * rolled back on an fb::Error.
 */
#include "comparer/TIBSQLExec.h"

#include "comparer/ScriptText.h"
#include "fb/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace qm::comparer {

// Example: "H0000001A_00000100" has 18 characters, 'H' first and '_' at index 9, so offset is 0x1A
// = 26 and count is 0x100 = 256. A lowercase 'h' is also accepted. A sign among the digits could
// parse to a negative value, and that is rejected too.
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

// Called at the start of every load, so a new load never keeps the previous statements, blob file
// or load errors.
void TIBSQLExec::Clear() {
    TCustomSQLExec::Clear();
    m_blobFile.reset();
    m_loadErrors.clear();
}

// Does nothing without a connection. It must run before Connect or CreateDatabase so the adapter
// receives the dialect and character set the script set.
void TIBSQLExec::ApplyOptionsToConnection() {
    if (!DBCConnection)
        return;
    DBCConnection->ConnectOptions = ConnectOptions;
    DBCConnection->EngineOptions.SQLDialect = IBServerOptions.SQLDialect;
    DBCConnection->EngineOptions.DBCharSet = IBServerOptions.DBCharSet;
}

bool TIBSQLExec::LoadScript(const QStringList& lines) {
    // The lines are joined with '\n', so each one stays a separate script line for the parser's
    // line numbers.
    return LoadScriptFromText(lines.join(QLatin1Char('\n')));
}

bool TIBSQLExec::LoadScriptFromText(const QString& text) {
    if (m_executing)
        return false; // the list is in use by the running script
    // The old list is dropped only after the in-use check, so a refused load leaves the running
    // list untouched.
    Clear();
    ResetErrors();
    Log(QStringLiteral("Loading script..."));
    TFBScriptParser parser(ScriptFileName);
    // m_loadedCharset is set by LoadScriptFromBytes just before it calls this method. It is
    // cleared right after parsing, so a later plain-text load starts again from UTF-8.
    parser.sourceCharset = m_loadedCharset;
    if (!ScriptFileName.isEmpty()) {
        const QFileInfo info(ScriptFileName);
        // A file that no longer exists still gets an absolute path, so INPUT names relative to it
        // can be resolved.
        parser.sourcePath = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    }
    parser.OnInput = [this](const QString& fileName, const QString& includingScript, const QString& charset,
                            ScriptInput& input, QString& error) {
        return ReadInput(fileName, includingScript, charset, input, error);
    };
    parser.parse(text);
    m_loadedCharset.clear();
    for (const QString& error : parser.errorTexts())
        ReportError(error);
    m_loadErrors = parser.errors();
    for (const TStatement& parsed : parser.statements()) {
        // A factory object, when OnStatementCreate gives one, receives a copy of the parsed
        // statement. Otherwise a plain TStatement is used.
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
    // The statements are loaded even when this returns false. Execute then reports the parse
    // errors as it passes them.
    return parser.errors().empty();
}

// On a decode failure, nothing of the script is loaded. A single error covering the whole script
// is recorded instead.
bool TIBSQLExec::LoadScriptFromBytes(const QByteArray& bytes) {
    if (m_executing)
        return false;
    QString text;
    QString charset;
    ScriptDecodeError decodeError;
    if (readScriptText(bytes, ScriptCharset, {}, text, charset, decodeError)) {
        m_loadedCharset = charset;
        return LoadScriptFromText(text);
    }
    // Nothing is read rather than a character guessed at: the whole script is left out.
    Clear();
    ResetErrors();
    Log(QStringLiteral("Loading script..."));
    ScriptParseError error;
    error.message = decodeError.message;
    error.script = ScriptFileName;
    error.line = decodeError.line;
    error.pos = decodeError.column;
    error.firstLine = 1;
    // Counts the script's lines, including a last line with no newline. For example, "a\nb" gives
    // 1 + 1 = 2, and "a\nb\n" gives 2 + 0 = 2.
    error.lastLine = int(bytes.count('\n')) + (bytes.endsWith('\n') ? 0 : 1);
    m_loadErrors.push_back(error);
    // An error with a line number uses its own text. Otherwise the message gets a "Script: name: "
    // prefix when the file name is known.
    ReportError(error.line > 0 ? error.text()
                               : (ScriptFileName.isEmpty()
                                      ? QString()
                                      : QStringLiteral("Script: ") + ScriptFileName + QStringLiteral(": ")) +
                                     error.message);
    Log(QStringLiteral("Script loaded."));
    // The recorded error remains in m_loadErrors, so a later Execute also fails on it.
    return false;
}

bool TIBSQLExec::LoadScriptFromStream(QIODevice& stream) {
    return LoadScriptFromBytes(stream.readAll());
}

namespace {

// Reads a whole file, a pipe or a device too; false with the reason when it cannot be read.
bool readScriptFile(const QString& fileName, QByteArray& bytes, QString& error) {
    // Existence is checked first so a missing file gets its own message rather than the open
    // error.
    const QFileInfo info(fileName);
    if (!info.exists()) {
        error = QStringLiteral("File not found: ") + fileName;
        return false;
    }
    QFile file(fileName);
    // A folder is named as such instead of relying on whatever the open error would say.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") +
                (info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
        return false;
    }
    bytes = file.readAll();
    // The error is checked after readAll because a pipe or device can fail partway through a read.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

// ScriptFileName is set even when the read fails, because blob and INPUT files are later resolved
// beside it.
bool TIBSQLExec::LoadScriptFromFile(const QString& fileName) {
    ScriptFileName = fileName;
    QString text;
    QByteArray bytes;
    QString error;
    // OnLoadScript, when set, supplies the text itself, and that text then skips charset decoding.
    // If it fails, error stays empty, and the "File not found" message below is used.
    const bool read = OnLoadScript ? OnLoadScript(fileName, text) : readScriptFile(fileName, bytes, error);
    if (!read) {
        Clear();
        ResetErrors();
        ReportError(error.isEmpty() ? QStringLiteral("File not found: ") + fileName : error);
        return false;
    }
    return OnLoadScript ? LoadScriptFromText(text) : LoadScriptFromBytes(bytes);
}

// Relative INPUT names resolve against the folder of the script naming them. Without such a
// script, the input fails.
bool TIBSQLExec::ReadInput(const QString& fileName, const QString& includingScript, const QString& charset,
                           ScriptInput& input, QString& error) const {
    QString path = fileName;
    if (QFileInfo(path).isRelative()) {
        if (includingScript.isEmpty()) {
            error = QStringLiteral("a relative file name needs the folder of a script read from a file");
            return false;
        }
        path = QFileInfo(includingScript).absoluteDir().filePath(path);
    }
    QByteArray bytes;
    if (!readScriptFile(path, bytes, error))
        return false;
    // A file that is not UTF-8 is in the set its own SET NAMES names, else in the set of the script naming
    // it.
    ScriptDecodeError decodeError;
    // charset is the including script's set. It is used for a non-UTF-8 file that names none of
    // its own.
    if (!readScriptText(bytes, ScriptCharset, charset, input.text, input.charset, decodeError)) {
        error = decodeError.text();
        return false;
    }
    input.name = QFileInfo(path).canonicalFilePath();
    return true;
}

// next is a cursor into m_loadErrors that persists across calls within one run. Example: with
// errors before statements 0 and 3, the call for index 0 logs the first and sets next to 1, and
// the call for index 3 logs the second. Returns whether anything was logged, so Execute can apply
// BAIL.
bool TIBSQLExec::LogLeftOut(size_t& next, size_t index) {
    bool any = false;
    for (; next < m_loadErrors.size() && m_loadErrors[next].beforeStatement <= index; ++next) {
        const ScriptParseError& e = m_loadErrors[next];
        Log(QStringLiteral("< Not executed: ") + e.linesText(ScriptFileName) + QStringLiteral(": ") +
            e.message + QStringLiteral(" >"));
        any = true;
    }
    return any;
}

void TIBSQLExec::Interrupt(int index) {
    const TStatement& st = Statement(index);
    // firstLine is zero-based, so it is shifted to the 1-based line reported by InterruptedAtLine.
    m_interruptedAt = st.firstLine + 1;
    QString where = QString::number(m_interruptedAt);
    if (!st.sourceName.isEmpty())
        where += QStringLiteral(" of ") + st.sourceName;
    m_interruptedWhere = where;
    ReportError(QStringLiteral("Script interrupted at line ") + where +
                QStringLiteral(": the statements from there on were not executed."));
}

bool TIBSQLExec::Execute() {
    // Events are let through between statements; a run started from one would work on this run's list.
    if (m_executing)
        return false;
    // Sets m_executing for the run and clears it on every return path.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_executing);
    m_cancelRequested = false;
    m_interruptedAt = 0;
    m_interruptedWhere.clear();
    // Each run starts with BAIL taken from BreakOnError and with PLANONLY off, whatever the
    // previous run's script set.
    m_bail = BreakOnError;
    m_planOnly = false;
    ResetErrors();
    // What the loader could not read is part of the run's result.
    m_errorCount = int(m_loadErrors.size());
    SetCurrent(-1);
    // With only load errors and no statements, the run continues without needing a connection. The
    // final flush logs those errors, and the count makes it fail.
    if (m_statements.empty() && m_loadErrors.empty()) {
        Log(QStringLiteral("Update script is empty."));
        return true;
    }
    if (!m_statements.empty() && !DBCConnection) {
        ReportError(QStringLiteral("TIBSQLExec(") + Name +
                    QStringLiteral("): Connection property not assigned."));
        return false;
    }
    // Remembered so the connection is closed at the end only if this run opened it.
    const bool wasConnected = DBCConnection && DBCConnection->Connected();
    Log(QStringLiteral("Updating target database..."));
    const int last = Count() - 1;
    if (OnProgressUpdate)
        OnProgressUpdate(0, last);
    size_t leftOut = 0;   // the next text the loader left out
    bool stopped = false; // the run ended before the end of the list
    bool failed = false;  // a statement failed while BAIL was on
    for (int i = 0; i < Count(); ++i) {
        // Checked before each statement, so the statement in progress always finishes before a
        // stop.
        if (m_cancelRequested || (StopRequested && StopRequested())) {
            Interrupt(i);
            stopped = true;
            break;
        }
        // A left-out text counts as a failure only when BAIL is on at this point, including when
        // an earlier SET BAIL turned it on.
        if (LogLeftOut(leftOut, size_t(i)) && m_bail)
            failed = true;
        // A failure is acted on here, before the next statement. The failing statement's own
        // progress and after-callbacks have therefore already run.
        if (failed) {
            Log(QStringLiteral("< Break on Error! >"));
            stopped = true;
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
        } else if (st.type == StmtType::Exit) {
            Log(QStringLiteral("< EXIT: end of the script >"));
            // The loop still runs the callbacks below and then ends. Because stopped is set, the
            // trailing left-out texts are not logged.
            stopped = true;
        } else if (!ExecuteStatement(st)) {
            // A failed statement stops the run only when BAIL is on; otherwise the run goes on to
            // the next statement.
            failed = m_bail;
        }
        if (OnProgressUpdate)
            OnProgressUpdate(i, last);
        if (OnAfterStatementExecute)
            OnAfterStatementExecute(i);
        if (stopped)
            break;
    }
    if (!stopped)
        LogLeftOut(leftOut, m_statements.size());
    // The blob file is closed at the end of each run, so a new run needs its own SET BLOBFILE.
    m_blobFile.reset();
    try {
        // Commit and disconnect errors are reported, which adds to ErrorCount and makes the run
        // fail.
        if (DBCConnection && DBCConnection->InTransaction())
            DBCConnection->Commit();
        if (DBCConnection && !wasConnected)
            DBCConnection->Disconnect();
    } catch (const fb::Error& e) {
        ReportError(e.message());
    }
    // An interrupted run is reported as such, even when errors were also counted.
    if (m_interruptedAt > 0) {
        Log(QStringLiteral("< Script interrupted at line ") + m_interruptedWhere + QStringLiteral(" >"));
        return false;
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
        // SET NAMES only changes the options. The change reaches the adapter at the next CONNECT,
        // RECONNECT or CREATE DATABASE.
        IBServerOptions.DBCharSet = st.objName;
        return true;
    case StmtType::Connect:
        return ConnectStatement(st);
    case StmtType::Reconnect:
        Log(QStringLiteral("ReConnect..."));
        try {
            DBCConnection->Disconnect();
            // Options are applied between disconnecting and connecting so that SET NAMES and
            // dialect changes take effect.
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
    case StmtType::BlobDelete:
    case StmtType::Query: {
        if (!RequireConnection(st))
            return false;
        const QString text = st.text().trimmed();
        const QString header =
            m_planOnly ? QStringLiteral("< Prepare SQL (PLANONLY) >") : QStringLiteral("< Exec SQL >");
        if (FullLog)
            LogLines(header + QLatin1Char(':'), text);
        else
            Log(header + QStringLiteral(": ") + st.shortDescription());
        // This range test relies on BlobInsert through BlobDelete being consecutive in StmtType.
        const bool blobParams = st.type >= StmtType::BlobInsert && st.type <= StmtType::BlobDelete;
        // Only Query statements fetch and count rows.
        return ExecuteSql(st, text, blobParams, st.type == StmtType::Query);
    }
    case StmtType::ClientCommand:
        Log(QStringLiteral("< Ignored >: ") + st.text().simplified());
        return true;
    case StmtType::SetBail:
        // With no argument, SET BAIL toggles the setting. "ON" turns it on, and any other value
        // turns it off.
        m_bail = st.objName.isEmpty() ? !m_bail : st.objName == QLatin1String("ON");
        return true;
    case StmtType::SetPlanOnly:
        m_planOnly = st.objName.isEmpty() ? !m_planOnly : st.objName == QLatin1String("ON");
        return true;
    case StmtType::Description: {
        if (!RequireConnection(st))
            return false;
        const QString text = st.text().trimmed();
        if (FullLog)
            LogLines(QStringLiteral("< Update Description >:"), text);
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
        // Any other statement type succeeds without doing anything.
        return true;
    }
}

void TIBSQLExec::LogLines(const QString& header, const QString& text) {
    Log(header);
    for (const QString& line : splitLines(text))
        Log(line);
}

bool TIBSQLExec::RequireConnection(TStatement& st) {
    // DBCConnection is dereferenced unchecked. Execute returns early when there are statements but
    // no connection.
    if (DBCConnection->Connected())
        return true;
    st.error = QStringLiteral("Disconnected from database...");
    ReportError(st.error);
    return false;
}

void TIBSQLExec::TakeDatabaseClause(const DatabaseClause& clause) {
    // The database is always replaced. User, password and role change only when the clause names
    // them.
    ConnectOptions.DatabaseName = clause.database;
    if (clause.user)
        ConnectOptions.UserName = *clause.user;
    if (clause.password)
        ConnectOptions.Password = *clause.password;
    if (clause.role)
        ConnectOptions.RoleName = *clause.role;
}

bool TIBSQLExec::ExecuteSql(TStatement& st, const QString& sql, bool blobParams, bool rows) {
    std::unique_ptr<TDBCCustomQuery> query;
    try {
        // Each statement gets its own transaction: one is started if none is open and committed
        // after success.
        if (!DBCConnection->InTransaction())
            DBCConnection->StartTransaction();
        query = DBCConnection->CreateQuery();
        query->SetSQL(sql, blobParams);
        if (m_planOnly) {
            query->Prepare();
        } else {
            if (blobParams)
                FillBlobParams(*query);
            // A negative count means no row count is available, and nothing is logged.
            const qint64 fetched = query->ExecQuery(rows);
            if (rows && fetched >= 0)
                Log(QStringLiteral("< Rows fetched: ") + QString::number(fetched) + QStringLiteral(" >"));
        }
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
            // A rollback failure is reported as a second error rather than hiding the first one.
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
        // Any current connection is closed before the statement's clause replaces the connection
        // options.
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
        // When the clause omits them, the page size is 0 and the charset is empty.
        create.pageSize = clause.pageSize.value_or(0);
        create.defaultCharset = clause.charset.value_or(QString());
        DBCConnection->CreateDatabase(create);
    } catch (const fb::Error& e) {
        // The create step has its own catch, so a create failure gets this prefix. A failure to
        // connect to the new database is reported with the plain message.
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
    // Any previous file is closed first. After a failed SET BLOBFILE, no file is open, and blob
    // statements then throw.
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
    // The isFile test rejects folders and missing files before open is tried.
    if (!QFileInfo(name).isFile() || !file->open(QIODevice::ReadOnly)) {
        ReportError(QStringLiteral("BlobFile not found: ") + name);
        return false;
    }
    m_blobFile = std::move(file);
    return true;
}

void TIBSQLExec::FillBlobParams(TDBCCustomQuery& query) {
    const QStringList names = query.ParamNames();
    for (int i = 0; i < names.size(); ++i) {
        if (!m_blobFile)
            throw fb::Error(QStringLiteral("BlobFileName not specified for Params fill."));
        QString error;
        // Parameters are filled by position, each from the address encoded in its own name.
        const auto address = BlobAddress::parse(names[i], error);
        if (!address)
            throw fb::Error(error);
        // Example: for a 300-byte file, offset 26 with count 256 ends at 282 and passes, while
        // offset 100 with count 256 ends at 356 and throws. ExecuteSql catches the error and rolls
        // back.
        if (address->offset + address->count > m_blobFile->size() || !m_blobFile->seek(address->offset))
            throw fb::Error(QStringLiteral("Blob-address beyond the end of the BlobFile: ") + names[i]);
        const QByteArray bytes = m_blobFile->read(address->count);
        // A short read is also rejected, so a parameter never gets partial data.
        if (bytes.size() != address->count)
            throw fb::Error(QStringLiteral("Blob-address beyond the end of the BlobFile: ") + names[i]);
        query.SetParamBytes(i, bytes);
    }
}

} // namespace qm::comparer
