/*
 * Tries a difference script on a copy of its target and reports what it did. run() copies the
 * target (a file copy when the file is local and unlocked, otherwise a backup and restore),
 * measures the tables the script touches, applies the script to the copy through the script
 * engine, measures again, then compares the master with the copy by CompareRun and by isql-fb's
 * extract. Every log() and step() call is a cancellation point: stop() latches m_cancelled, and
 * the Cancelled it throws unwinds to run()'s catch. Cleanup actions registered along the way
 * remove the copy and its backup when run() returns.
 */
#include "comparer/ScriptVerify.h"

#include "comparer/IsqlExtract.h"
#include "comparer/TDBCConnectionFIB.h"
#include "comparer/TIBSQLExec.h"
#include "core/ColumnTypeName.h"
#include "core/Identifiers.h"
#include "fb/Statement.h"
#include "services/BackupRestore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qm::comparer {

namespace {

// Thrown to leave the run when it is cancelled; not a std::exception.
struct Cancelled {};

// Runs its action when it goes out of scope: the copy is removed however the run ends.
class Cleanup {
public:
    // Actions run last-added first, so an action added after another (dropping the copy) runs
    // before the earlier one (removing its backup).
    ~Cleanup() {
        for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it)
            (*it)();
    }
    void add(std::function<void()> action) { m_actions.push_back(std::move(action)); }

private:
    std::vector<std::function<void()>> m_actions;
};

// A statement as a report shows it: the password of a CONNECT is not repeated.
QString withoutPassword(QString text) {
    // A quoted literal may hold doubled quotes: PASSWORD 'a''b' becomes PASSWORD '***', with the
    // keyword and its spacing kept through \1.
    static const QRegularExpression password(QStringLiteral("(\\bPASSWORD\\s+)'(?:[^']|'')*'"),
                                             QRegularExpression::CaseInsensitiveOption);
    return text.replace(password, QStringLiteral("\\1'***'"));
}

// A name as the system tables hold it: an unquoted one in upper case, a quoted one as written.
QString storedName(const QString& written) {
    // A quoted name loses its outer quotes and has doubled quotes halved ("My""T" gives My"T); an
    // unquoted one is upper-cased (emp gives EMP).
    if (written.startsWith(u'"'))
        return written.mid(1, written.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return written.toUpper();
}

struct ColumnState {
    core::ColumnType type;
    bool counted = false; // holds data that can be counted (not computed, not an array)
    qint64 values = 0;    // non-NULL values
    qint64 longest = 0;   // the longest character value, in characters
};

// Left with exists false and rows 0 when the table has no columns in the system tables, as for a
// missing table or a view.
struct TableState {
    bool exists = false;
    qint64 rows = 0;
    std::map<QString, ColumnState> columns;
    QStringList order; // the columns in their order
};

// All tables are measured in one Concurrency transaction, so their counts come from one state of
// the database. Every requested name gets an entry in the result, even a missing table, which lets
// run() call at() on it.
std::map<QString, TableState> measure(const fb::Attachment& attachment, const QStringList& tables) {
    std::map<QString, TableState> result;
    fb::Transaction tr(attachment, {fb::Isolation::Concurrency, true, 0, true});
    for (const QString& table : tables) {
        TableState& state = result[table];
        fb::Statement columns(tr);
        columns.prepare(QStringLiteral(
            "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_PRECISION, "
            "F.RDB$FIELD_SCALE, F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, F.RDB$SEGMENT_LENGTH, "
            "CASE WHEN F.RDB$COMPUTED_BLR IS NULL AND F.RDB$DIMENSIONS IS NULL THEN 1 ELSE 0 END "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE RF.RDB$RELATION_NAME = ? AND R.RDB$VIEW_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION"));
        columns.execute({fb::Value(table)});
        while (columns.fetch()) {
            const QString name = columns.value(0).toString();
            ColumnState& column = state.columns[name];
            column.type = core::readColumnType(columns, 1);
            // The ninth column is 1 only for a column that is neither computed nor an array.
            column.counted = columns.value(8).toString() == QLatin1String("1");
            state.order << name;
        }
        // No columns: the table is absent or a view, so there is nothing to count.
        if (state.order.isEmpty())
            continue;
        state.exists = true;
        // One pass over the table counts its rows and the values of every column.
        QStringList terms{QStringLiteral("COUNT(*)")};
        QStringList measured;
        for (const QString& name : state.order) {
            const ColumnState& column = state.columns[name];
            if (!column.counted)
                continue;
            const QString quoted = core::quoteIdentifier(name);
            terms << QStringLiteral("COUNT(%1)").arg(quoted);
            measured << name;
            if (column.type.isCharacter())
                terms << QStringLiteral("MAX(CHAR_LENGTH(%1))").arg(quoted);
        }
        fb::Statement count(tr);
        count.prepare(QStringLiteral("SELECT %1 FROM %2")
                          .arg(terms.join(QStringLiteral(", ")), core::quoteIdentifier(table)));
        count.execute();
        // An aggregate query returns one row; if none comes back, the counts stay 0.
        if (!count.fetch())
            continue;
        state.rows = count.value(0).toString().toLongLong();
        // Reads results in the order the terms were built: one slot per measured column, plus a
        // second slot after each character column. The two loops must stay in step.
        int i = 1;
        for (const QString& name : measured) {
            ColumnState& column = state.columns[name];
            column.values = count.value(i++).toString().toLongLong();
            if (column.type.isCharacter())
                column.longest = count.value(i++).toString().toLongLong();
        }
    }
    return result;
}

// Only columns the table had before are examined, so columns the script adds report neither type
// changes nor losses.
TableDataChange changeOf(const QString& table, const TableState& before, const TableState& after) {
    TableDataChange change;
    change.table = table;
    change.rowsBefore = before.rows;
    // -1 marks a dropped table, which lines() prints as "dropped".
    change.rowsAfter = after.exists ? after.rows : -1;
    if (!after.exists) {
        if (before.rows > 0)
            change.losses << QStringLiteral("table dropped with %1 rows").arg(before.rows);
        return change;
    }
    if (after.rows < before.rows)
        change.losses << QStringLiteral("%1 rows gone").arg(before.rows - after.rows);
    for (const QString& name : before.order) {
        const ColumnState& was = before.columns.at(name);
        const auto it = after.columns.find(name);
        if (it == after.columns.end()) {
            if (was.values > 0)
                change.losses << QStringLiteral("column %1 dropped with %2 values").arg(name).arg(was.values);
            continue;
        }
        const ColumnState& is = it->second;
        const QString wasType = core::columnTypeDeclaration(was.type);
        const QString isType = core::columnTypeDeclaration(is.type);
        if (wasType != isType)
            change.typeChanges << QStringLiteral("%1: %2 -> %3").arg(name, wasType, isType);
        // A size of 0 is skipped. Example: longest value 25, new type VARCHAR(10) gives "narrowed
        // to 10 characters; its longest value had 25".
        if (is.type.isCharacter() && is.type.size() > 0 && was.longest > is.type.size())
            change.losses << QStringLiteral("column %1 narrowed to %2 characters; its longest value had %3")
                                 .arg(name)
                                 .arg(is.type.size())
                                 .arg(was.longest);
        // Checked only when no rows were lost, so that lost rows are not counted a second time as
        // lost values. Example: 100 rows before and after, 100 values then 90, gives "10 values
        // gone".
        if (was.counted && is.counted && after.rows >= before.rows && is.values < was.values)
            change.losses
                << QStringLiteral("column %1: %2 values gone").arg(name).arg(was.values - is.values);
    }
    return change;
}

// Copies a database file that no engine has open: Firebird's engines hold a lock on every database file
// they have open, which is held here (so that none opens it meanwhile) while the file is copied. False
// when the file is in use, is no file of this machine (an alias), or cannot be copied.
bool copyUnused(const QString& path, const QString& copyPath) {
    // A path that is not a local file, such as an alias or a remote location, fails here.
    if (!QFileInfo(path).isFile())
        return false;
    // O_CLOEXEC keeps the descriptor, and so the lock, out of any child process started while it
    // is open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool copied = false;
    // LOCK_NB makes the lock fail at once, rather than wait, when another process holds a lock on
    // the file.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        copied = QFile::copy(path, copyPath);
        // The copy is made readable and writable by its owner only.
        if (copied)
            QFile::setPermissions(copyPath, QFile::ReadOwner | QFile::WriteOwner);
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return copied;
}

// The copy of the target the script is tried on.
struct Copy {
    // The target's options, with DatabaseName later pointed at the copy; method is the text the
    // report shows.
    TConnectionOptions options;
    QString method;
};

} // namespace

// Only the statement's leading keywords are matched. A statement that matches the table pattern is
// not tried as a domain. Names are kept once each, in order of first appearance: update "Emp"
// gives Emp, drop domain d_name gives D_NAME.
ChangedNames namesChangedBy(const QStringList& statements) {
    static const QString name = QStringLiteral("(\"(?:[^\"]|\"\")+\"|[A-Za-z][A-Za-z0-9_$]*)");
    static const QRegularExpression table(
        QStringLiteral("^\\s*(?:(?:ALTER|DROP|RECREATE)\\s+TABLE|INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+") +
            name,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression domain(QStringLiteral("^\\s*(?:ALTER|DROP)\\s+DOMAIN\\s+") + name,
                                           QRegularExpression::CaseInsensitiveOption);
    ChangedNames names;
    for (const QString& text : statements) {
        if (const auto m = table.match(text); m.hasMatch()) {
            const QString stored = storedName(m.captured(1));
            if (!names.tables.contains(stored))
                names.tables << stored;
        } else if (const auto d = domain.match(text); d.hasMatch()) {
            const QString stored = storedName(d.captured(1));
            if (!names.domains.contains(stored))
                names.domains << stored;
        }
    }
    return names;
}

bool VerifyReport::dataLoss() const {
    for (const TableDataChange& t : tables)
        if (t.lossy())
            return true;
    return false;
}

// A cancelled or failed run yields a single line; otherwise the sections appear in the order of
// run()'s phases.
QStringList VerifyReport::lines() const {
    QStringList out;
    if (cancelled) {
        out << QStringLiteral("Verification cancelled.");
        return out;
    }
    if (!failure.isEmpty()) {
        out << QStringLiteral("Verification not carried out: ") + failure;
        return out;
    }
    out << QStringLiteral("Copy of the target: %1 (%2 ms)").arg(copyMethod).arg(copyMs);
    out << QStringLiteral("Statements run: %1, errors: %2 (%3 ms)")
               .arg(statementsRun)
               .arg(errors.size())
               .arg(applyMs);
    for (const VerifyError& e : errors) {
        out << QStringLiteral("Error in: ") +
                   (e.statement.isEmpty() ? QStringLiteral("(script)") : e.statement.simplified().left(300));
        for (const QString& line : e.message.split(u'\n', Qt::SkipEmptyParts))
            out << QStringLiteral("    ") + line;
    }
    out << QStringLiteral("Differences remaining: %1 (%2 ms)").arg(remaining.size()).arg(compareMs);
    for (const QString& r : remaining)
        out << QStringLiteral("    ") + r.simplified().left(300);
    // A non-empty extractNote means the extract was not compared, and no block lines follow.
    if (!extractNote.isEmpty())
        out << QStringLiteral("isql-fb -x: not compared, ") + extractNote;
    else
        out << QStringLiteral("isql-fb -x: %1 (%2 ms)")
                   .arg(extractDifferences.isEmpty() ? QStringLiteral("the copy's extract is the master's")
                                                     : QStringLiteral("%1 blocks differ (- master, + copy)")
                                                           .arg(extractDifferences.size()))
                   .arg(extractMs);
    for (const QString& d : extractDifferences)
        out << QStringLiteral("    ") + d;
    int lossy = 0;
    for (const TableDataChange& t : tables)
        lossy += t.lossy() ? 1 : 0;
    out << QStringLiteral("Tables the script changes: %1, losing data: %2").arg(tables.size()).arg(lossy);
    // The tables whose rows or types changed; the others are only counted.
    for (const TableDataChange& t : tables) {
        // Tables with no losses, no type changes and an unchanged row count are left out of the
        // listing.
        if (!t.lossy() && t.typeChanges.isEmpty() && t.rowsAfter == t.rowsBefore)
            continue;
        QString line = QStringLiteral("Table %1: %2 rows").arg(t.table).arg(t.rowsBefore);
        line += t.rowsAfter < 0 ? QStringLiteral(", dropped") : QStringLiteral(" -> %1").arg(t.rowsAfter);
        out << line;
        for (const QString& c : t.typeChanges)
            out << QStringLiteral("    type ") + c;
        for (const QString& l : t.losses)
            out << QStringLiteral("    DATA LOSS: ") + l;
    }
    out << QStringLiteral("Time taken: %1 ms").arg(totalMs);
    out << (passed() ? QStringLiteral("Verification passed: the script applies cleanly and nothing remains.")
                     : QStringLiteral("Verification FAILED."));
    return out;
}

// stopRequested is asked only until it first returns true; cancel() then latches m_cancelled and
// also stops a comparison in progress.
bool ScriptVerify::stop() {
    if (!m_cancelled && stopRequested && stopRequested())
        cancel();
    return m_cancelled;
}

// The check comes before the callback, so a cancelled run logs nothing more.
void ScriptVerify::log(const QString& line) {
    if (stop())
        throw Cancelled{};
    if (onLog)
        onLog(line);
}

void ScriptVerify::step(int percent) {
    if (stop())
        throw Cancelled{};
    if (onProgress)
        onProgress(percent);
}

// m_cancelled is atomic, so this may be called from another thread while run() is working.
void ScriptVerify::cancel() {
    m_cancelled = true;
    m_compare.cancel();
}

VerifyReport ScriptVerify::run() {
    VerifyReport report;
    QElapsedTimer total;
    total.start();
    QElapsedTimer phase;
    // Declared outside the try, so its actions run when run() returns, whether it passed, failed
    // or was cancelled.
    Cleanup cleanup;
    const services::Credentials credentials{target.UserName, target.Password, target.ClientLibrary};
    // A stop request during backup or restore surfaces as fb::ServiceStopped, caught below as a
    // cancellation.
    const services::RunHooks hooks{{}, [this] { return stop(); }};
    try {
        // 1. The copy.
        log(QStringLiteral("Copying the target ") + target.DatabaseName);
        step(0);
        phase.start();
        Copy copy;
        copy.options = target;
        const services::ServiceTarget where = services::ServiceTarget::fromLocation(target.DatabaseName);
        // A 32-bit random number as 8 zero-padded hex digits (0x1a2b gives 00001a2b), so copies
        // made beside one target get distinct file names.
        const QString tag =
            QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // The target backed up (through the service manager of where it lives) and restored as the copy.
        const auto backupAndRestore = [&](const QString& backup, const QString& copyLocation) {
            services::runBackup({where.location(), backup, credentials, 0, false}, hooks);
            services::RestoreRequest restore;
            restore.backupFile = backup;
            restore.database = copyLocation;
            restore.credentials = credentials;
            restore.verbose = false;
            services::runRestore(restore, hooks);
            QFile::remove(backup);
        };
        if (where.server.isEmpty()) {
            // Held by a shared_ptr so the cleanup lambda keeps the folder object alive until it
            // runs.
            auto dir = std::make_shared<QTemporaryDir>(
                (temporaryFolder.isEmpty() ? QDir::tempPath() : temporaryFolder) +
                QStringLiteral("/quillmarsh-verify-XXXXXX"));
            if (!dir->isValid())
                throw fb::Error(QStringLiteral("cannot make a temporary folder: ") + dir->errorString());
            cleanup.add([dir] { dir->remove(); });
            const QString copyPath = dir->filePath(QStringLiteral("copy.fdb"));
            // A file nobody has open is copied as it is, without attaching to it (an attachment writes
            // to the database's header); one in use goes through a backup, which reads a consistent
            // state whatever the others do.
            if (copyUnused(where.path, copyPath)) {
                copy.method = QStringLiteral("file copy");
            } else {
                backupAndRestore(dir->filePath(QStringLiteral("copy.fbk")), copyPath);
                copy.method = QStringLiteral("backup and restore (embedded service manager)");
            }
            copy.options.DatabaseName = copyPath;
        } else {
            // A remote server would write the backup and copy on its own machine, where QFile
            // could not remove them.
            if (!where.sharesFiles())
                throw fb::Error(QStringLiteral("the target's server %1 is on another machine: the backup it "
                                               "would write there could not be removed afterwards")
                                    .arg(where.server));
            // Beside the target: a folder the server can write in.
            const QString backup = where.path + QStringLiteral(".verify-%1.fbk").arg(tag);
            const QString copyPath = where.path + QStringLiteral(".verify-%1.fdb").arg(tag);
            // Added before the copy's own action, so it runs after the copy is dropped.
            cleanup.add([backup] { QFile::remove(backup); });
            const services::ServiceTarget copyTarget = where.withPath(copyPath);
            cleanup.add([copyTarget, credentials] {
                try {
                    // The copy is dropped through the server, and errors are ignored because the
                    // copy may never have been made. The file is then removed in case it remains.
                    fb::Attachment::attach(copyTarget.connectParams(credentials)).drop();
                } catch (const fb::Error&) {
                }
                QFile::remove(copyTarget.path);
            });
            backupAndRestore(backup, copyTarget.location());
            copy.method = QStringLiteral("backup and restore through the server");
            copy.options.DatabaseName = copyTarget.location();
        }
        report.copyMethod = copy.method;
        report.copyMs = phase.elapsed();
        step(25);

        // 2. The script, loaded; the tables it changes, counted.
        TDBCConnectionFIB connection;
        TIBSQLExec engine;
        engine.DBCConnection = &connection;
        engine.StopRequested = [this] { return stop(); };
        // Captures report by reference, and masks any password in the statement it records.
        engine.OnErrorMessage = [&](const QString& text) {
            VerifyError error;
            error.message = text.trimmed();
            if (engine.CurrentStatement() >= 0)
                error.statement =
                    withoutPassword(engine.Statement(engine.CurrentStatement()).text().trimmed());
            report.errors.push_back(error);
        };
        // The statements are scanned before anything runs, so the tables to measure are known
        // beforehand.
        engine.LoadScriptFromText(script);
        QStringList texts;
        for (int i = 0; i < engine.Count(); ++i)
            texts << engine.Statement(i).text();
        const ChangedNames changed = namesChangedBy(texts);
        fb::ConnectParams copyParams = copy.options.values().connectParams();
        QStringList tables = changed.tables;
        std::map<QString, TableState> before;
        {
            fb::Attachment a = fb::Attachment::attach(copyParams);
            // A domain change reaches every table with a column on that domain, so those tables
            // are measured too.
            if (!changed.domains.isEmpty()) {
                fb::Transaction tr(a, {fb::Isolation::ReadCommitted, true, 0, true});
                for (const QString& d : changed.domains)
                    for (const QString& t : fb::queryStrings(
                             tr,
                             QStringLiteral(
                                 "SELECT DISTINCT RF.RDB$RELATION_NAME FROM RDB$RELATION_FIELDS RF "
                                 "WHERE RF.RDB$FIELD_SOURCE = ?"),
                             {fb::Value(d)}))
                        if (!tables.contains(t))
                            tables << t;
            }
            log(QStringLiteral("Counting the rows of %1 tables the script changes").arg(tables.size()));
            before = measure(a, tables);
            // The measuring attachment is closed before the script connects to the copy.
            a.detach();
        }
        step(30);

        // 3. The script, applied to the copy: every CONNECT in it goes to the copy, and a database it
        // would create is not created.
        log(QStringLiteral("Applying the script to the copy"));
        phase.restart();
        engine.ConnectOptions.DatabaseName = copy.options.DatabaseName;
        engine.ConnectOptions.UserName = copy.options.UserName;
        engine.ConnectOptions.Password = copy.options.Password;
        engine.ConnectOptions.RoleName = copy.options.RoleName;
        engine.ConnectOptions.ClientLibrary = copy.options.ClientLibrary;
        // Run before each statement: a CREATE DATABASE is skipped, and a CONNECT becomes a
        // Reconnect that uses the ConnectOptions set above.
        engine.OnBeforeStatementExecute = [&engine](int index) {
            TStatement& st = engine.Statement(index);
            if (st.type == StmtType::Connect)
                st.type = StmtType::Reconnect;
            else if (st.type == StmtType::CreateDatabase)
                st.skip = true;
        };
        // Progress spans 30 to 50 in whole numbers: the 4th of 10 statements gives 30 + 20*4/10 =
        // 38. This calls onProgress directly rather than step(), so no Cancelled is thrown from
        // inside the engine.
        engine.OnAfterStatementExecute = [&](int index) {
            const TStatement& st = engine.Statement(index);
            if (!st.skip && (StmtType::isExecutable(st.type) || st.type == StmtType::Query))
                ++report.statementsRun;
            if (!stop() && onProgress)
                onProgress(30 + 20 * (index + 1) / qMax(1, engine.Count()));
        };
        engine.ApplyOptionsToConnection();
        connection.Connect();
        engine.Execute();
        connection.Disconnect();
        // Execute() returns when stopped, so the cancellation is turned into Cancelled here.
        if (m_cancelled)
            throw Cancelled{};
        // Each skipped CREATE DATABASE is recorded as an error, so a script that holds one never
        // passes.
        for (int i = 0; i < engine.Count(); ++i)
            if (engine.Statement(i).type == StmtType::CreateDatabase)
                report.errors.push_back({engine.Statement(i).text().trimmed(),
                                         QStringLiteral("not run: a verified script does not create "
                                                        "databases")});
        report.applyMs = phase.elapsed();
        {
            fb::Attachment a = fb::Attachment::attach(copyParams);
            const std::map<QString, TableState> after = measure(a, tables);
            a.detach();
            // Only tables that existed before are reported; at() is safe because measure gives
            // every requested name an entry.
            for (const QString& t : tables) {
                const TableState& was = before[t];
                if (was.exists)
                    report.tables.push_back(changeOf(t, was, after.at(t)));
            }
        }
        step(55);

        // 4. The master against the copy, by our comparer.
        log(QStringLiteral("Comparing the master with the copy"));
        phase.restart();
        // The comparer is aimed at the copy instead of the target.
        m_compare.master = master;
        m_compare.target = copy.options;
        m_compare.masterText = master.DatabaseName;
        m_compare.targetText = copy.options.DatabaseName;
        m_compare.kinds = kinds;
        // Maps the comparer's 0 to 100 onto 55 to 90: 50 gives 55 + 50*35/100 = 72.
        m_compare.onProgress = [this](int percent) {
            stop(); // a stop request reaches the comparison through cancel()
            if (onProgress)
                onProgress(55 + percent * 35 / 100);
        };
        const CompareRunResult second = m_compare.run();
        if (second.cancelled || m_cancelled)
            throw Cancelled{};
        // Comparer errors are listed as remaining differences, so they also make the run fail.
        for (const QString& e : second.errors)
            report.remaining << QStringLiteral("(comparer error) ") + e;
        report.remaining << second.differences;
        report.compareMs = phase.elapsed();
        step(90);

        // 5. The master against the copy, by isql-fb's extract.
        phase.restart();
        // With only some kinds compared, the extracts would differ in the kinds left out.
        if (kinds != allCompareObjects()) {
            report.extractNote = QStringLiteral("not every kind of object was compared");
        } else if (!isqlAvailable()) {
            report.extractNote = QStringLiteral("isql-fb is not installed");
        } else {
            log(QStringLiteral("Extracting both databases with isql-fb -x"));
            auto stopped = [this] { return stop(); };
            // Both at once: the extracts take most of a verification's time on a large schema.
            QString wanted;
            // The master's thread reads only the atomic flag. This thread's stopped() goes through
            // stop(), which asks stopRequested and latches the flag the other thread sees.
            std::thread masterExtract([&] {
                wanted = isqlExtract(master.DatabaseName, {}, {master.UserName, master.Password},
                                     [this] { return m_cancelled.load(); });
            });
            const QString got = isqlExtract(copy.options.DatabaseName, {},
                                            {copy.options.UserName, copy.options.Password}, stopped);
            // The join must come before any throw, because destroying a joinable std::thread calls
            // std::terminate. It also makes wanted safe to read.
            masterExtract.join();
            if (m_cancelled)
                throw Cancelled{};
            // A failed extract is recognised by its prefix; the master's failure is reported when
            // both fail.
            static const QString failed = QStringLiteral("isql-fb -x failed: ");
            if (wanted.startsWith(failed) || got.startsWith(failed))
                report.extractNote = wanted.startsWith(failed) ? wanted : got;
            else
                report.extractDifferences = extractDifferences(wanted, got);
        }
        report.extractMs = phase.elapsed();
        step(100);
    } catch (const Cancelled&) {
        report = {};
        report.cancelled = true;
    } catch (const fb::ServiceStopped&) {
        report = {};
        report.cancelled = true;
    } catch (const fb::Error& e) {
        // An error raised after cancel() is treated as part of the cancellation. Any other error
        // keeps the partial report, but lines() shows only the failure.
        if (m_cancelled) {
            report = {};
            report.cancelled = true;
        } else {
            report.failure = e.message();
        }
    }
    // Set after every outcome, including a reset report.
    report.totalMs = total.elapsed();
    return report;
}

} // namespace qm::comparer
