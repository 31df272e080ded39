/*
 * Reads the schema of a Firebird database from its system tables into the comparison model that
 * DBStructure holds. Extract attaches, opens one Reader whose transaction serves every statement,
 * and calls the read* methods in a fixed order. Capabilities come first, because later statements
 * select optional columns only when m_caps says the server has them. Dimensions and index segments
 * are read before the objects that copy them, and domains before the columns that check them.
 * Check constraints and columns come before readDependencies, which resolves trigger and column
 * names through m_checksByTrigger and m_columnsBySource; linkStructure and readDependencies then
 * add the links between the objects that were built.
 */
#include "comparer/TIBDBExtract.h"

#include "comparer/SqlText.h"
#include "comparer/TDbKinds.h"
#include "fb/Error.h"
#include "fb/Statement.h"

#include <algorithm>
#include <stdexcept>

namespace qm::comparer {

// Trims text and, when it starts with word in any letter case, drops that prefix and trims again;
// otherwise the trimmed text is returned. Example: "  default 0 " with "DEFAULT" gives "0". The
// test looks only at the leading characters, not at whole words.
QString stripLeadingWord(const QString& text, const QString& word) {
    QString t = text.trimmed();
    if (t.startsWith(word, Qt::CaseInsensitive))
        t = t.mid(word.size()).trimmed();
    return t;
}

// Runs the reading statements in one read-only transaction and hands each row to a callback.
class TIBDBExtract::Reader {
public:
    // Concurrency isolation gives every statement run through this Reader the same snapshot, so
    // the separate reads of tables, columns, keys and dependencies agree with each other.
    explicit Reader(const fb::Attachment& attachment)
        : m_tr(attachment, {fb::Isolation::Concurrency, true, 0, true}) {}

    // Row holds the statement by reference and reads whatever row the last fetch left, so it is
    // meaningful only inside the callback of run.
    struct Row {
        fb::Statement& st;
        // A null gives an empty string, and values are trimmed, which removes the blanks that pad
        // fixed-length CHAR names read from system tables.
        QString str(int i) const { return st.isNull(i) ? QString() : st.value(i).toString().trimmed(); }
        // Text as stored (bodies keep their inner layout; only the ends are trimmed).
        QString text(int i) const { return str(i); }
        // SQL text as stored (a body, an expression), ending on a line of its own when it ends in a
        // "--" comment, so that what a statement puts after it stays out of the comment.
        QString sql(int i) const { return closeLineComment(str(i)); }
        // Truncates num64 to int. A null gives 0, so a caller that must tell null from zero checks
        // isNull first, as readGenerators does for the increment.
        int num(int i) const { return int(num64(i)); }
        // Null gives 0 here rather than an error, which is why absent flags read as 0 throughout
        // the readers.
        qint64 num64(int i) const {
            if (st.isNull(i))
                return 0;
            const fb::Value v = st.value(i);
            // 64-bit integers are taken directly; any other type goes through its text, and text
            // that is not a number gives 0 from toLongLong.
            return v.is<int64_t>() ? qint64(v.as<int64_t>()) : v.toString().trimmed().toLongLong();
        }
        bool isNull(int i) const { return st.isNull(i); }
    };

    // Prepares and executes sql in the shared transaction, then calls onRow once per fetched row
    // with the same Row object. An empty result never calls onRow. The statement is freed when run
    // returns, so callbacks copy whatever they keep.
    template <class F> void run(const QString& sql, F&& onRow) {
        fb::Statement st(m_tr);
        st.prepare(sql);
        st.execute();
        Row row{st};
        while (st.fetch())
            onRow(row);
    }

private:
    // The one transaction of the whole extraction. It ends when the Reader is destroyed, which in
    // Extract happens before the attachment goes.
    fb::Transaction m_tr;
};

// Does nothing when OnLogNextLine is not set; error and progress behave the same way for their own
// callbacks.
void TIBDBExtract::log(const QString& line) const {
    if (OnLogNextLine)
        OnLogNextLine(line);
}

void TIBDBExtract::error(const QString& text) const {
    if (OnErrorMessage)
        OnErrorMessage(text);
}

// Reports position out of a fixed total of 16, which is the last step Extract reports.
void TIBDBExtract::progress(int position) const {
    if (OnProgressUpdate)
        OnProgressUpdate(position, 16);
}

// Per-object lines are written only when ShowFullLog is set, each prefixed with "---", so a table
// CUSTOMERS logs as "---CUSTOMERS".
void TIBDBExtract::logObject(const QString& name) const {
    // Windows read on a worker thread (core::BackgroundRunner): nothing here waits for the screen.
    if (ShowFullLog)
        log(QStringLiteral("---") + name);
}

// True when any of the four constraint kinds is selected. readKeys then filters each row by its
// own kind, and readChecks is gated separately.
bool TIBDBExtract::hasConstraints() const {
    return has(TCompareObject::coPrimaryKey) || has(TCompareObject::coUnique) ||
           has(TCompareObject::coForeignKey) || has(TCompareObject::coCheck);
}

// Returns a condition to append to a WHERE clause, or an empty string when IgnoreIBEObjects is
// off. For "rdb$relation_name" it gives " and rdb$relation_name not like 'IBE$%' ". The leading "
// and " and the trailing space let callers paste it between other clauses.
QString TIBDBExtract::ibe(const QString& column) const {
    return IgnoreIBEObjects ? QStringLiteral(" and ") + column + QStringLiteral(" not like 'IBE$%' ")
                            : QString();
}

// Returns false after reporting through OnErrorMessage when Connection or DBStructure is missing,
// or when any statement throws. Objects read before a failure stay in the model, which was cleared
// at the start.
bool TIBDBExtract::Extract() {
    const QString prefix = QStringLiteral("TIBDBExtract.ExtractDatabase(): ");
    if (!HasConnection) {
        error(prefix + QStringLiteral("Connection property not assigned."));
        return false;
    }
    if (!DBStructure) {
        error(prefix + QStringLiteral("DBStructure not assigned."));
        return false;
    }
    // The per-run caches are cleared so that a second Extract does not mix names from an earlier
    // database into the lookups.
    m_objs = &DBStructure->objs;
    m_objs->clear();
    m_objs->ConnectionOptions = Connection;
    m_dimensions.clear();
    m_segments.clear();
    m_columnsBySource.clear();
    m_checksByTrigger.clear();
    m_caps = {};
    // attachment is declared outside the try and before the Reader, so when the try block ends the
    // Reader's transaction is destroyed first.
    fb::Attachment attachment;
    try {
        fb::ConnectParams params = Connection.values().connectParams();
        // The attach uses the model's dialect; the dialect the server reports is stored separately
        // just below.
        params.dialect = m_objs->dialect();
        attachment = fb::Attachment::attach(params);
        const fb::DatabaseInfo info = attachment.info();
        auto& so = m_objs->ServerOptions;
        so.ServerVersionText = info.serverVersion;
        so.SQLServerVersion = serverVersionFromText(info.serverVersion);
        // A dialect of 0 or less from the server info is recorded as 3.
        so.SQLDialect = info.dialect > 0 ? info.dialect : 3;
        so.odsMajor = info.odsMajor;
        so.odsMinor = info.odsMinor;
        so.pageSize = info.pageSize;
        so.cachePages = info.cachePages;
        so.forcedWrites = info.forcedWrites;
        so.sweepInterval = info.sweepInterval;
        so.readOnly = info.readOnly;

        Reader r(attachment);
        progress(0);
        // Must run first: the later statements choose between optional system columns and
        // constants according to m_caps.
        readCapabilities(r);
        progress(1);
        // Runs whatever is selected, because both domains and table columns copy their array
        // bounds from m_dimensions.
        readDimensions(r);
        if (has(TCompareObject::coFunction))
            readFunctions(r);
        if (has(TCompareObject::coPsqlFunction))
            readPsqlFunctions(r);
        progress(2);
        if (has(TCompareObject::coDomain))
            readDomains(r);
        progress(3);
        // Runs whatever is selected; it also reads the columns of the tables and views it keeps,
        // which readPackages and linkStructure look up later.
        readRelations(r);
        progress(5);
        if (has(TCompareObject::coGenerator))
            readGenerators(r);
        progress(6);
        if (has(TCompareObject::coProcedure))
            readProcedures(r);
        progress(7);
        if (has(TCompareObject::coTrigger) || has(TCompareObject::coDatabaseTrigger) ||
            has(TCompareObject::coDdlTrigger))
            readTriggers(r);
        // Packages are read only from ODS 12 on.
        if (has(TCompareObject::coPackage) && m_objs->ServerOptions.odsMajor >= 12)
            readPackages(r);
        progress(8);
        // Runs whatever is selected, because indexes and key constraints both take their column
        // lists from m_segments.
        readSegments(r);
        if (has(TCompareObject::coIndex))
            readIndexes(r);
        progress(9);
        if (has(TCompareObject::coException))
            readExceptions(r);
        progress(10);
        if (hasConstraints())
            readKeys(r);
        progress(13);
        // readChecks fills m_checksByTrigger, which readDependencies needs to tie a dependency
        // recorded on a check's trigger to its constraint.
        if (has(TCompareObject::coCheck))
            readChecks(r);
        progress(14);
        // Roles need both the selection and the RDB$ROLES table that readCapabilities found.
        if (m_caps.roles && has(TCompareObject::coRole))
            readRoles(r);
        progress(15);
        if (has(TCompareObject::coGrant))
            readGrants(r);
        log(QStringLiteral("Parsing bodies..."));
        log(QStringLiteral("Linking dependencies..."));
        // linkStructure has to follow every reader because it looks up objects of all kinds.
        // readDependencies then adds the links the server recorded.
        linkStructure();
        readDependencies(r);
        progress(16);
    } catch (const fb::Error& e) {
        error(e.message());
        return false;
    } catch (const std::exception& e) {
        error(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// A single union statement probes the system tables. Each branch yields a row tagged with its
// number only when the probed column or table exists, and each tag found sets one flag of m_caps.
// Tag 1 is different: it carries the database's default character set. Tags 11 and 12 both set
// refRules, so either rule column is enough.
void TIBDBExtract::readCapabilities(Reader& r) {
    const QString sql = QStringLiteral(
        " select cast(1 as integer) Typ, cast(d.rdb$character_set_name as varchar(64)) Val1, "
        "cast(c.rdb$default_collate_name as varchar(64)) Val2  from rdb$database d left join "
        "rdb$character_sets c ON "
        "(d.rdb$character_set_name = c.rdb$character_set_name) union select cast(2 as integer),  "
        "cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64)) from "
        "rdb$relation_fields where "
        "(rdb$relation_name = 'RDB$FIELDS') and (rdb$field_name = 'RDB$FIELD_PRECISION') union select cast(6 "
        "as "
        "integer),  cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64)) from "
        "rdb$relation_fields where (rdb$relation_name = 'RDB$RELATIONS') and (rdb$field_name = "
        "'RDB$RELATION_TYPE') union select cast(7 as integer), cast(rdb$relation_name as varchar(64)), "
        "cast(rdb$field_name as varchar(64))  from rdb$relation_fields where (rdb$relation_name = "
        "'RDB$GENERATORS') and (rdb$field_name = 'RDB$DESCRIPTION') union select cast(8 as integer), "
        "cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64))  from "
        "rdb$relation_fields "
        "where (rdb$relation_name = 'RDB$ROLES') and (rdb$field_name = 'RDB$DESCRIPTION') union select "
        "cast(9 as "
        "integer), cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64))  from "
        "rdb$relation_fields where (rdb$relation_name = 'RDB$ROLES') and (rdb$field_name = "
        "'RDB$SYSTEM_FLAG') "
        "union select cast(10 as integer), cast(rdb$relation_name as varchar(64)), cast(' ' as varchar(64))  "
        "from "
        "rdb$relations where (rdb$relation_name = 'RDB$ROLES') union select cast(11 as integer), "
        "cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64))  from "
        "rdb$relation_fields "
        "where (rdb$relation_name = 'RDB$REF_CONSTRAINTS') and (rdb$field_name = 'RDB$UPDATE_RULE') union "
        "select cast(12 as integer), cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as "
        "varchar(64))  "
        "from rdb$relation_fields where (rdb$relation_name = 'RDB$REF_CONSTRAINTS') and (rdb$field_name = "
        "'RDB$DELETE_RULE') union select cast(13 as integer),  cast(rdb$relation_name as varchar(64)), "
        "cast(rdb$field_name as varchar(64)) from rdb$relation_fields where (rdb$relation_name = "
        "'RDB$FUNCTION_ARGUMENTS') and (rdb$field_name = 'RDB$FIELD_PRECISION') union select cast(14 as "
        "integer), cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64)) from "
        "rdb$relation_fields where (rdb$relation_name = 'RDB$GENERATORS') and (rdb$field_name = "
        "'RDB$GENERATOR_INCREMENT')");
    // Tags without a case leave m_caps unchanged; the statement produces no tags 3 to 5.
    r.run(sql, [&](Reader::Row& row) {
        switch (row.num(0)) {
        case 1:
            m_objs->ServerOptions.DBCharSet = row.str(1);
            break;
        case 2:
            m_caps.fieldPrecision = true;
            break;
        case 6:
            m_caps.relationType = true;
            break;
        case 7:
            m_caps.generatorDescription = true;
            break;
        case 8:
            m_caps.roleDescription = true;
            break;
        case 9:
            m_caps.roleSystemFlag = true;
            break;
        case 10:
            m_caps.roles = true;
            break;
        case 11:
        case 12:
            m_caps.refRules = true;
            break;
        case 13:
            m_caps.argumentPrecision = true;
            break;
        case 14:
            m_caps.generatorIncrement = true;
            break;
        default:
            break;
        }
    });
}

// Bounds are keyed by field name, and ordering by dimension number keeps each field's list in
// declared order. For example, ARRAY[1:3, 0:9] gives {1,3} and then {0,9}.
void TIBDBExtract::readDimensions(Reader& r) {
    r.run(QStringLiteral("select rdb$field_name, rdb$lower_bound, rdb$upper_bound from rdb$field_dimensions "
                         "order by rdb$field_name, rdb$dimension"),
          [&](Reader::Row& row) {
              m_dimensions[row.str(0)].push_back({row.num(1), row.num(2)});
          });
}

namespace {

// The type columns every type-reading statement selects, in this order, from F (rdb$fields), CS and CO.
const char* const TypeColumns = "f.rdb$field_type, f.rdb$field_length, f.rdb$character_length, "
                                "f.rdb$field_sub_type, f.rdb$segment_length, f.rdb$field_precision, "
                                "f.rdb$field_scale, cs.rdb$character_set_name, co.rdb$collation_name, "
                                "cs.rdb$bytes_per_character";

// Must equal the number of columns in TypeColumns. readType reads that many columns from its
// start, and callers use it to find the columns that come after them.
const int TypeColumnCount = 10;

// Reads the ten type columns starting at column at. When the server gives no character length for
// a string, it is derived from the byte length: 40 bytes at 4 bytes per character gives 10, or 40
// when the bytes per character are unknown. A collation equal to the set's name is cleared.
void readType(TFldData& f, const auto& row, int at) {
    f.type = row.num(at);
    f.length = row.num(at + 1);
    f.charLength = row.num(at + 2);
    f.subType = row.num(at + 3);
    f.segmentSize = row.num(at + 4);
    f.precision = row.num(at + 5);
    f.scale = row.num(at + 6);
    f.charset = row.str(at + 7);
    f.collation = row.str(at + 8);
    const int bytesPerChar = row.num(at + 9);
    if (f.charLength == 0 && f.isString())
        f.charLength = bytesPerChar > 0 ? f.length / bytesPerChar : f.length;
    // The default collation of a set carries the set's name: it is no collation of its own.
    if (f.collation == f.charset)
        f.collation.clear();
    // A segment size is kept only for blobs; every other type gets 0, so fields that differ only
    // in an unused segment value still compare equal.
    if (!f.isBlob())
        f.segmentSize = 0;
}

// Joins the character set and collation (aliases cs and co) for a field aliased f. collationId is
// the SQL expression that gives the collation id, so columns and parameters can pass their own
// override through coalesce. The trailing space lets a WHERE follow directly.
QString typeJoins(const char* collationId = "f.rdb$collation_id") {
    return QStringLiteral(
               " left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id"
               " left join rdb$collations co on co.rdb$character_set_id = f.rdb$character_set_id"
               " and co.rdb$collation_id = ") +
           QString::fromLatin1(collationId) + QLatin1Char(' ');
}

// What stands where a routine of an external engine has its body: EXTERNAL NAME, ENGINE and the body
// the engine is given, if any.
QString externalBody(const QString& engine, const QString& entryPoint, const QString& body) {
    // Example: engine UDR, an entry point and an empty body give EXTERNAL NAME, the entry point as
    // quoteString renders it, then ENGINE UDR, with no AS part.
    return QStringLiteral("EXTERNAL NAME ") + quoteString(entryPoint) + QStringLiteral(" ENGINE ") + engine +
           (body.isEmpty() ? QString() : QStringLiteral(" AS ") + quoteString(body));
}

// Turns stored default text into the bare value: "DEFAULT 0" gives "0" and "DEFAULT = 'A'" gives
// "'A'". closeLineComment keeps a trailing "--" comment from swallowing what a statement puts
// after it.
QString cleanDefault(const QString& source) {
    QString d = stripLeadingWord(source, QStringLiteral("DEFAULT"));
    if (d.startsWith(QLatin1Char('=')))
        d = d.mid(1).trimmed();
    return closeLineComment(d);
}

} // namespace

// Reads external functions, meaning those with a module name. There is one row per argument, and
// the left join still gives a function without arguments one row with a null position. Rows are
// ordered by function and position, so a new object starts whenever the name changes and the
// following rows add to current.
void TIBDBExtract::readFunctions(Reader& r) {
    log(QStringLiteral("Extracting functions..."));
    const QString sql =
        QStringLiteral(
            "select fn.rdb$function_name, fn.rdb$entrypoint, fn.rdb$module_name, fn.rdb$description, "
            "fn.rdb$return_argument, a.rdb$argument_position, a.rdb$mechanism, ") +
        QString::fromLatin1(TypeColumns) +
        QStringLiteral(" from rdb$functions fn left join rdb$function_arguments f on f.rdb$function_name = "
                       "fn.rdb$function_name and f.rdb$package_name is null") +
        QStringLiteral(" left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id"
                       " left join rdb$collations co on co.rdb$character_set_id = f.rdb$character_set_id"
                       " and co.rdb$collation_id = 0") +
        QStringLiteral(
            " where (fn.rdb$system_flag<>1 or fn.rdb$system_flag is null) and fn.rdb$module_name is not "
            "null and fn.rdb$package_name is null order by fn.rdb$function_name, a.rdb$argument_position");
    // The argument table is aliased f so the shared type columns read from it.
    QString fixed = sql;
    // The argument table is joined as f, but the position and mechanism columns are written as a.;
    // the replacement points them at f. The segment length among the type columns becomes the
    // constant 0.
    fixed.replace(QStringLiteral("a.rdb$"), QStringLiteral("f.rdb$"));
    fixed.replace(QStringLiteral("f.rdb$segment_length"), QStringLiteral("0"));
    // The function whose rows are being read; after add it points into m_objs.
    TUdfData* current = nullptr;
    r.run(fixed, [&](Reader::Row& row) {
        const QString name = row.str(0);
        if (!current || current->name != name) {
            auto udf = std::make_unique<TUdfData>(name);
            udf->entryPoint = row.str(1);
            udf->moduleName = row.str(2);
            udf->description = row.str(3);
            udf->returnPosition = row.num(4);
            current = static_cast<TUdfData*>(m_objs->add(std::move(udf)));
            logObject(name);
        }
        // A null position is the single row of a function without arguments: the function has been
        // made, and there is no argument to add.
        if (row.isNull(5))
            return;
        auto arg = std::make_unique<TFldData>(QString(), TFldData::Role::Argument);
        arg->owner = m_objs;
        arg->argPosition = row.num(5);
        const int mechanism = row.num(6);
        readType(*arg, row, 7);
        // When the server has no argument precision column, the precision read is not kept.
        if (!m_caps.argumentPrecision)
            arg->precision = 0;
        // The argument at the return position is the result. A mechanism of -1 is stored as 1,
        // with freeIt set. With return position 0 the result stands apart as returnArgument;
        // otherwise it stays in the argument list at its own place.
        if (arg->argPosition == current->returnPosition) {
            arg->mechanism = mechanism == -1 ? 1 : mechanism;
            current->freeIt = mechanism == -1;
            if (current->returnPosition == 0)
                current->returnArgument = std::move(arg);
            else
                current->arguments.push_back(std::move(arg));
        } else {
            // Ordinary arguments keep mechanism 2; any other value, such as 0 or 5, becomes 1.
            arg->mechanism = mechanism == 2 ? 2 : 1;
            current->arguments.push_back(std::move(arg));
        }
    });
}

// Reads user domains only: those with system flag 1 and those with names starting with RDB$ are
// left out. For the check text, leading comments, then CONSTRAINT, then CHECK are removed in that
// order, so "CHECK (VALUE > 0)" gives "(VALUE > 0)".
void TIBDBExtract::readDomains(Reader& r) {
    log(QStringLiteral("Extracting domains..."));
    const QString sql =
        QStringLiteral(
            "select f.rdb$field_name, f.rdb$default_source, f.rdb$computed_source, f.rdb$null_flag, "
            "f.rdb$description, f.rdb$validation_source, ") +
        QString::fromLatin1(TypeColumns) + QStringLiteral(" from rdb$fields f") + typeJoins() +
        QStringLiteral(
            "where (f.rdb$system_flag<>1 or f.rdb$system_flag is null) and (f.rdb$field_name not like "
            "'RDB$%') order by f.rdb$field_name");
    r.run(sql, [&](Reader::Row& row) {
        auto d = std::make_unique<TDmnData>(row.str(0));
        TFldData& f = d->fld;
        f.defaultValue = cleanDefault(row.text(1));
        f.computed = row.sql(2);
        // A null flag of 0, or null (read as 0), makes the domain nullable.
        f.nullable = row.num(3) == 0;
        d->description = row.text(4);
        // The stored text starts where the clause before it ended, comments included.
        f.check = closeLineComment(
            stripLeadingWord(stripLeadingWord(skipLeadingComments(row.text(5)), QStringLiteral("CONSTRAINT")),
                             QStringLiteral("CHECK")));
        readType(f, row, 6);
        if (!m_caps.fieldPrecision)
            f.precision = 0;
        // Array bounds come from readDimensions, looked up by the domain's name.
        if (auto it = m_dimensions.find(d->name); it != m_dimensions.end())
            f.dimensions = it->second;
        logObject(d->name);
        m_objs->add(std::move(d));
    });
}

// Reads tables and views in one statement and keeps only the selected kinds; a view is recognised
// by having BLR. Without the relation type column, every relation reads as type 0, so none is
// temporary.
void TIBDBExtract::readRelations(Reader& r) {
    const bool tables = has(TCompareObject::coTable);
    const bool views = has(TCompareObject::coView);
    if (tables)
        log(QStringLiteral("Extracting tables..."));
    const QString sql =
        QStringLiteral("select rdb$relation_name, rdb$description, rdb$external_file, ") +
        (m_caps.relationType ? QStringLiteral("rdb$relation_type, ") : QStringLiteral("0, ")) +
        QStringLiteral("rdb$view_source, rdb$view_blr is not null from rdb$relations "
                       "where (rdb$system_flag <> 1 or rdb$system_flag is null) ") +
        ibe(QStringLiteral("rdb$relation_name")) + QStringLiteral("order by rdb$relation_name");
    r.run(sql, [&](Reader::Row& row) {
        const QString name = row.str(0);
        // The boolean column is compared through its text, "TRUE".
        const bool isView = row.str(5) == QLatin1String("TRUE");
        if (isView ? !views : !tables)
            return;
        if (isView) {
            auto v = std::make_unique<TViwData>(name);
            v->description = row.text(1);
            v->source = row.sql(4);
            // WITH CHECK OPTION is detected from the end of the stored view source, ignoring
            // letter case.
            v->withCheckOption = v->source.endsWith(QStringLiteral("WITH CHECK OPTION"), Qt::CaseInsensitive);
            m_objs->add(std::move(v));
            return;
        }
        auto t = std::make_unique<TTblData>(name);
        t->description = row.text(1);
        t->externalFile = row.str(2);
        // Relation types of Firebird: 4 global temporary preserve rows, 5 global temporary delete rows.
        const int relType = row.num(3);
        if (relType == 4)
            t->temporary = TTblData::Temporary::PreserveRows;
        else if (relType == 5)
            t->temporary = TTblData::Temporary::DeleteRows;
        logObject(name);
        m_objs->add(std::move(t));
    });
    // Columns are read once both tables and views exist, and views are logged only after that.
    readColumns(r);
    if (views) {
        log(QStringLiteral("Extracting views..."));
        for (const auto& [k, v] : m_objs->views)
            logObject(v->name);
    }
}

void TIBDBExtract::readColumns(Reader& r) {
    // Identity columns and their sequences came with Firebird 3 (ODS 12).
    const bool fb3 = m_objs->ServerOptions.odsMajor >= 12;
    // Reads one row per column of every non-system relation, ordered by relation and position.
    // Columns 0 to 9 hold column and field data, 10 the identity type, 11 to 20 the type columns
    // and 21 the identity start. Before ODS 12 the identity columns are selected as nulls.
    const QString sql =
        QStringLiteral(
            "select r.rdb$relation_name, r.rdb$field_name, r.rdb$field_position, r.rdb$default_source, "
            "r.rdb$null_flag, r.rdb$description, r.rdb$field_source, f.rdb$default_source, "
            "f.rdb$computed_source, f.rdb$null_flag, ") +
        (fb3 ? QStringLiteral("r.rdb$identity_type, ") : QStringLiteral("cast(null as smallint), ")) +
        QString::fromLatin1(TypeColumns) +
        (fb3 ? QStringLiteral(", g.rdb$initial_value") : QStringLiteral(", cast(null as bigint)")) +
        QStringLiteral(" from rdb$relation_fields r join rdb$relations rel on rel.rdb$relation_name = "
                       "r.rdb$relation_name join rdb$fields f on f.rdb$field_name = r.rdb$field_source") +
        typeJoins("coalesce(r.rdb$collation_id, f.rdb$collation_id)") +
        (fb3 ? QStringLiteral("left join rdb$generators g on g.rdb$generator_name = r.rdb$generator_name ")
             : QString()) +
        QStringLiteral("where (rel.rdb$system_flag <> 1 or rel.rdb$system_flag is null) order by "
                       "r.rdb$relation_name, r.rdb$field_position, r.rdb$field_name");
    TRelation* current = nullptr;
    QString currentName;
    r.run(sql, [&](Reader::Row& row) {
        const QString relation = row.str(0);
        // The relation is looked up only when the name changes, first as a table and then as a
        // view. current stays null for relations not in the model (not selected, or excluded by
        // ibe), and their columns are skipped.
        if (relation != currentName || !current) {
            currentName = relation;
            current = static_cast<TRelation*>(m_objs->find(DbKind::Table, relation));
            if (!current)
                current = static_cast<TRelation*>(m_objs->find(DbKind::View, relation));
        }
        if (!current)
            return;
        auto c = std::make_unique<TFldData>(row.str(1), TFldData::Role::Column);
        c->position = row.num(2);
        c->description = row.text(5);
        c->fieldSource = row.str(6);
        // A source starting with RDB$ is a field the server made for this column, not a domain the
        // user declared.
        const bool systemSource = c->fieldSource.startsWith(QLatin1String("RDB$"));
        c->defaultValue = cleanDefault(row.text(3));
        // For an implicit field, an empty column default falls back to the field's default. A
        // column on a domain keeps its own default, whether empty or not.
        if (c->defaultValue.isEmpty() && systemSource)
            c->defaultValue = cleanDefault(row.text(7));
        c->computed = row.sql(8);
        // The column is nullable when its own null flag is 0 (or null) and, for an implicit field,
        // the field's flag is also 0. NOT NULL on a system-sourced field therefore makes the
        // column not null.
        c->nullable = row.num(4) == 0 && !(systemSource && row.num(9) != 0);
        c->identity = !row.isNull(10);
        readType(*c, row, 11);
        // The sequence's initial value follows the ten type columns at column 21; columns that are
        // not identities get 0.
        c->identityStart = c->identity ? row.num64(11 + TypeColumnCount) : 0;
        if (!m_caps.fieldPrecision)
            c->precision = 0;
        if (auto it = m_dimensions.find(c->fieldSource); it != m_dimensions.end())
            c->dimensions = it->second;
        // Table columns on a user domain are tied to it by name. A domain not found in the model
        // is reported, but the column is still added.
        if (!systemSource && current->kind == DbKind::Table) {
            if (m_objs->find(DbKind::Domain, c->fieldSource))
                c->domain = c->fieldSource;
            else
                error(QStringLiteral("Domain: %1 not found for: %2(%3).")
                          .arg(c->fieldSource, relation, c->name));
        }
        // View columns keep no computed text.
        if (current->kind == DbKind::View)
            c->computed.clear();
        TFldData* added = current->addColumn(std::move(c));
        added->owner = m_objs;
        // readDependencies finds columns through this map by their field source. A later column
        // with the same source replaces the earlier entry.
        m_columnsBySource[added->fieldSource] = added;
    });
}

namespace {

// The columns of a procedure's or function's parameter (P), with the type columns of its field (F).
QString parameterColumns(const char* nameColumn, const char* mechanismColumn) {
    // Selects, in order: the given name column, field source, default, null flag, the given
    // mechanism column, the ten type columns, and then the relation and field of TYPE OF COLUMN.
    return QStringLiteral("p.") + QLatin1String(nameColumn) +
           QStringLiteral(", p.rdb$field_source, p.rdb$default_source, p.rdb$null_flag, p.") +
           QLatin1String(mechanismColumn) + QStringLiteral(", ") + QString::fromLatin1(TypeColumns) +
           QStringLiteral(", p.rdb$relation_name, p.rdb$field_name");
}

// 17 columns: the five before the type columns, the ten type columns and the two after them.
// Callers address the columns that follow the parameter block with this offset.
const int ParameterColumnCount = 5 + TypeColumnCount + 2;

} // namespace

// A procedure's or function's parameter from the parameter columns, which start at column at.
std::unique_ptr<TFldData> TIBDBExtract::readParameter(const auto& row, int at, TDbObj* routine) {
    // Reads a parameter from the block that parameterColumns selects. The field source is the
    // domain unless it starts with RDB$, and a mechanism of 1 marks TYPE OF. With at = 5, the
    // types are at 10 to 19, the relation at 20 and the column at 21.
    auto p = std::make_unique<TFldData>(row.str(at), TFldData::Role::Parameter);
    p->owner = m_objs;
    p->ownerName = routine->name;
    p->ownerObj = routine;
    p->fieldSource = row.str(at + 1);
    p->defaultValue = cleanDefault(row.text(at + 2));
    p->nullable = row.num(at + 3) == 0;
    p->typeOf = row.num(at + 4) == 1;
    readType(*p, row, at + 5);
    if (!p->fieldSource.startsWith(QLatin1String("RDB$")))
        p->domain = p->fieldSource;
    // TYPE OF COLUMN names the column the parameter follows.
    p->typeOfRelation = row.str(at + 5 + TypeColumnCount);
    p->typeOfColumn = row.str(at + 6 + TypeColumnCount);
    return p;
}

// Reads PSQL and external-engine functions: those outside packages with no module name and either
// a source or an engine. The columns after the parameter block sit at fixed offsets: 22
// deterministic flag, 23 parameter description, 24 engine, 25 entry point.
void TIBDBExtract::readPsqlFunctions(Reader& r) {
    log(QStringLiteral("Extracting PSQL functions..."));
    // Heads and parameters in one statement: a function without parameters still gives its row.
    const QString sql =
        QStringLiteral("select fn.rdb$function_name, fn.rdb$description, fn.rdb$function_source, "
                       "fn.rdb$return_argument, p.rdb$argument_position, ") +
        parameterColumns("rdb$argument_name", "rdb$argument_mechanism") +
        QStringLiteral(
            ", fn.rdb$deterministic_flag, p.rdb$description, fn.rdb$engine_name, fn.rdb$entrypoint") +
        QStringLiteral(" from rdb$functions fn left join rdb$function_arguments p on p.rdb$function_name = "
                       "fn.rdb$function_name and p.rdb$package_name is null"
                       " left join rdb$fields f on f.rdb$field_name = p.rdb$field_source") +
        typeJoins("coalesce(p.rdb$collation_id, f.rdb$collation_id)") +
        QStringLiteral("where (fn.rdb$system_flag <> 1 or fn.rdb$system_flag is null) and fn.rdb$module_name "
                       "is null and fn.rdb$package_name is null and (fn.rdb$function_source is not null or "
                       "fn.rdb$engine_name is not null) ") +
        ibe(QStringLiteral("fn.rdb$function_name")) +
        QStringLiteral("order by fn.rdb$function_name, p.rdb$argument_position");
    // Rows arrive ordered by function and argument position; a change of name starts a new
    // function, and the other rows add parameters to current.
    TPsqlFncData* current = nullptr;
    r.run(sql, [&](Reader::Row& row) {
        const QString name = row.str(0);
        if (!current || current->name != name) {
            auto fn = std::make_unique<TPsqlFncData>(name);
            fn->description = row.text(1);
            fn->engine = row.str(7 + ParameterColumnCount);
            // With an engine, the source becomes the EXTERNAL NAME ... ENGINE text, with any
            // stored body as its AS part; otherwise it is the PSQL source.
            fn->source = fn->engine.isEmpty()
                             ? row.sql(2)
                             : externalBody(fn->engine, row.str(8 + ParameterColumnCount), row.text(2));
            fn->deterministic = row.num(5 + ParameterColumnCount) == 1;
            logObject(name);
            current = static_cast<TPsqlFncData*>(m_objs->add(std::move(fn)));
        }
        if (row.isNull(4))
            return;
        auto p = readParameter(row, 5, current);
        p->description = row.text(6 + ParameterColumnCount);
        // The parameter at the function's return position is its result. With return argument 0,
        // position 0 becomes returnArgument and positions 1 and 2 become arguments in that order.
        if (row.num(4) == row.num(3))
            current->returnArgument = std::move(p);
        else
            current->arguments.push_back(std::move(p));
    });
}

// Reads generators with system flag 0 or null. Without the description or increment columns the
// statement selects null, 1 and 0 instead, which gives no description, increment 1 and start 0.
void TIBDBExtract::readGenerators(Reader& r) {
    log(QStringLiteral("Extracting generators..."));
    const QString sql =
        QStringLiteral("select rdb$generator_name, ") +
        (m_caps.generatorDescription ? QStringLiteral("rdb$description") : QStringLiteral("null")) +
        (m_caps.generatorIncrement ? QStringLiteral(", rdb$generator_increment, rdb$initial_value")
                                   : QStringLiteral(", 1, 0")) +
        QStringLiteral(" from rdb$generators where (rdb$system_flag = 0 or rdb$system_flag is null) ") +
        ibe(QStringLiteral("rdb$generator_name")) + QStringLiteral("order by rdb$generator_name");
    r.run(sql, [&](Reader::Row& row) {
        auto g = std::make_unique<TGnrData>(row.str(0));
        g->description = row.text(1);
        // A null increment is read as 1.
        g->increment = row.isNull(2) ? 1 : row.num(2);
        g->startValue = row.num64(3);
        logObject(g->name);
        m_objs->add(std::move(g));
    });
}

// Uses two statements: procedures first, then every non-package parameter joined to the procedures
// already made. Engine and entry point exist only from ODS 12, so earlier servers select nulls and
// every procedure keeps its PSQL source.
void TIBDBExtract::readProcedures(Reader& r) {
    log(QStringLiteral("Extracting procedures..."));
    r.run(QStringLiteral("select rdb$procedure_name, rdb$description, rdb$procedure_source, ") +
              (m_objs->ServerOptions.odsMajor >= 12 ? QStringLiteral("rdb$engine_name, rdb$entrypoint")
                                                    : QStringLiteral("null, null")) +
              QStringLiteral(" from rdb$procedures where (rdb$system_flag <> 1 or rdb$system_flag is null) "
                             "and rdb$package_name is null ") +
              ibe(QStringLiteral("rdb$procedure_name")) + QStringLiteral("order by rdb$procedure_name"),
          [&](Reader::Row& row) {
              auto p = std::make_unique<TPrcData>(row.str(0));
              p->description = row.text(1);
              p->engine = row.str(3);
              p->source = p->engine.isEmpty() ? row.sql(2) : externalBody(p->engine, row.str(4), row.text(2));
              logObject(p->name);
              m_objs->add(std::move(p));
          });
    const QString sql =
        QStringLiteral("select p.rdb$procedure_name, p.rdb$parameter_type, p.rdb$description, ") +
        parameterColumns("rdb$parameter_name", "rdb$parameter_mechanism") +
        QStringLiteral(
            " from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = p.rdb$field_source") +
        typeJoins("coalesce(p.rdb$collation_id, f.rdb$collation_id)") +
        QStringLiteral(
            "where p.rdb$package_name is null order by p.rdb$procedure_name, p.rdb$parameter_type, "
            "p.rdb$parameter_number");
    TPrcData* current = nullptr;
    r.run(sql, [&](Reader::Row& row) {
        const QString name = row.str(0);
        // Parameters of procedures that are not in the model are skipped.
        if (!current || current->name != name)
            current = static_cast<TPrcData*>(m_objs->find(DbKind::Procedure, name));
        if (!current)
            return;
        auto p = readParameter(row, 3, current);
        // Parameter type 0 goes to inputs and any other type to outputs. Ordering by type and then
        // number keeps each list in declared order.
        p->paramKind = row.num(1);
        p->description = row.text(2);
        (p->paramKind == 0 ? current->inputs : current->outputs).push_back(std::move(p));
    });
}

// The statement reads table, database and DDL triggers alike; whether each is kept is decided
// afterwards by its own kind. External-engine columns are read only from ODS 12.
void TIBDBExtract::readTriggers(Reader& r) {
    log(QStringLiteral("Extracting triggers..."));
    // Triggers of tables and views, and those without a table (database and DDL triggers); the check
    // constraints' own triggers and the views' generated CHECK_ triggers are left out.
    const QString sql =
        QStringLiteral(
            " select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE, T.RDB$DESCRIPTION,"
            " T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_INACTIVE, ") +
        (m_objs->ServerOptions.odsMajor >= 12 ? QStringLiteral("T.RDB$ENGINE_NAME, T.RDB$ENTRYPOINT")
                                              : QStringLiteral("null, null")) +
        QStringLiteral(" from rdb$triggers T "
                       " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name"
                       " where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) "
                       " and (T.rdb$system_flag <> 1 or T.rdb$system_flag is Null) "
                       " and (T.RDB$RELATION_NAME is not null or T.RDB$TRIGGER_TYPE >= 8192) "
                       " and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE "
                       " T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) "
                       " and not (R.rdb$view_blr is not null"
                       " and T.rdb$trigger_name like 'CHECK_%' "
                       " and T.rdb$trigger_source is null)") +
        ibe(QStringLiteral("T.rdb$trigger_name")) + QStringLiteral(" order by T.rdb$trigger_name");
    r.run(sql, [&](Reader::Row& row) {
        auto t = std::make_unique<TTrgData>(row.str(0));
        t->table = row.str(1);
        const QString engine = row.str(7);
        t->source = engine.isEmpty() ? row.sql(2) : externalBody(engine, row.str(8), row.text(2));
        t->description = row.text(3);
        t->type = row.num64(4);
        // Odd types are before triggers: type 1 gives (1+1)&1 = 0, so before; type 2 gives 3&1 =
        // 1, so after.
        t->before = ((t->type + 1) & 1) == 0;
        t->position = row.num(5);
        // An inactive flag of 1 means inactive; null reads as 0, which means active.
        t->active = row.num(6) != 1;
        // Triggers of kinds that are not selected are dropped after reading, for example DDL
        // triggers when only table triggers are asked for.
        if (!has(t->compareObject()))
            return;
        logObject(t->name);
        m_objs->add(std::move(t));
    });
}

// The first statement makes the packages with their header and body source. The second ties each
// package to the objects its routines' parameters name.
void TIBDBExtract::readPackages(Reader& r) {
    log(QStringLiteral("Extracting packages..."));
    r.run(QStringLiteral("select rdb$package_name, rdb$package_header_source, rdb$package_body_source, "
                         "rdb$description from rdb$packages "
                         "where (rdb$system_flag <> 1 or rdb$system_flag is null) ") +
              ibe(QStringLiteral("rdb$package_name")) + QStringLiteral("order by rdb$package_name"),
          [&](Reader::Row& row) {
              auto p = std::make_unique<TPkgData>(row.str(0));
              p->source = row.sql(1);
              p->body = row.sql(2);
              p->description = row.text(3);
              logObject(p->name);
              m_objs->add(std::move(p));
          });
    // What the header's routines name in their parameters: domains and the tables of TYPE OF COLUMN.
    r.run(QStringLiteral("select rdb$package_name, rdb$field_source, rdb$relation_name from "
                         "rdb$procedure_parameters where rdb$package_name is not null union all "
                         "select rdb$package_name, rdb$field_source, rdb$relation_name from "
                         "rdb$function_arguments where rdb$package_name is not null"),
          [&](Reader::Row& row) {
              auto* p = static_cast<TPkgData*>(m_objs->find(DbKind::Package, row.str(0)));
              if (!p)
                  return;
              // A parameter with a relation is TYPE OF COLUMN, so it depends on that table or view
              // instead of the domain. Each used object is added only once per package.
              TDbObj* used = m_objs->find(DbKind::Domain, row.str(1));
              if (!row.isNull(2)) {
                  used = m_objs->find(DbKind::Table, row.str(2));
                  if (!used)
                      used = m_objs->find(DbKind::View, row.str(2));
              }
              if (used &&
                  std::find(p->headerUses.begin(), p->headerUses.end(), used) == p->headerUses.end()) {
                  p->headerUses.push_back(used);
                  p->addDependency(used);
              }
          });
}

// Ordered by position, so each index's column list follows the key order. The lists are keyed by
// index name for readIndexes and readKeys.
void TIBDBExtract::readSegments(Reader& r) {
    r.run(QStringLiteral("select rdb$index_name, rdb$field_name from rdb$index_segments "
                         "order by rdb$index_name, rdb$field_position"),
          [&](Reader::Row& row) { m_segments[row.str(0)] << row.str(1); });
}

// Reads user indexes only: indexes backing a constraint and indexes with RDB$ names are left out.
// An expression index gets no segments; the others take their columns from m_segments, or an empty
// list when none were read.
void TIBDBExtract::readIndexes(Reader& r) {
    log(QStringLiteral("Extracting indices..."));
    const QString sql =
        QStringLiteral("Select I.rdb$index_name, I.rdb$relation_name, I.rdb$unique_flag, I.rdb$index_type, "
                       "I.rdb$index_inactive, I.rdb$expression_source, I.rdb$description from RDB$Indices I "
                       "where Not Exists (select RC.Rdb$Constraint_Name from Rdb$Relation_Constraints RC "
                       "where RC.Rdb$Index_Name=I.Rdb$Index_Name) and I.rdb$index_name not like 'RDB$%' "
                       "and (I.rdb$system_flag <> 1 or I.rdb$system_flag is null) ") +
        ibe(QStringLiteral("I.rdb$index_name")) + QStringLiteral("Order By I.rdb$index_name");
    r.run(sql, [&](Reader::Row& row) {
        auto i = std::make_unique<TIdxData>(row.str(0));
        i->table = row.str(1);
        // A flag of 1 means unique, descending or inactive respectively; null reads as 0.
        i->unique = row.num(2) == 1;
        i->descending = row.num(3) == 1;
        i->active = row.num(4) != 1;
        i->expression = row.sql(5);
        i->description = row.text(6);
        if (i->expression.isEmpty())
            i->segments = m_segments[i->name];
        logObject(i->name);
        m_objs->add(std::move(i));
    });
}

void TIBDBExtract::readExceptions(Reader& r) {
    log(QStringLiteral("Extracting exceptions..."));
    r.run(
        QStringLiteral("select rdb$exception_name, rdb$message, rdb$description from rdb$exceptions "
                       "where (rdb$system_flag = 0 or rdb$system_flag is null) order by rdb$exception_name"),
        [&](Reader::Row& row) {
            auto e = std::make_unique<TExcData>(row.str(0));
            // The message is taken untrimmed, unlike str, so any leading or trailing blanks it has
            // are kept.
            e->message = row.isNull(1) ? QString() : row.st.value(1).toString();
            e->description = row.text(2);
            logObject(e->name);
            m_objs->add(std::move(e));
        });
}

namespace {

// Only CASCADE, SET DEFAULT and SET NULL are kept. Any other rule, such as RESTRICT or NO ACTION,
// gives an empty text.
QString ruleText(const QString& rule) {
    if (rule == QLatin1String("CASCADE") || rule == QLatin1String("SET DEFAULT") ||
        rule == QLatin1String("SET NULL"))
        return rule;
    return {};
}

// Server-generated constraint names become the system name; the constraint is then unnamed.
void setConstraintName(TCtrData& c, const QString& name) {
    // For example, INTEG_12 becomes the systemName with an empty name, while PK_ORDERS stays the
    // name.
    if (name.startsWith(QLatin1String("INTEG_"))) {
        c.systemName = name;
        c.name.clear();
    } else {
        c.name = name;
    }
}

} // namespace

// Reads primary, unique and foreign keys of non-system relations in one statement, ordered by
// type. One heading is logged each time the type changes, and 'FOREIGN KEY' sorts before 'PRIMARY
// KEY' and 'UNIQUE'.
void TIBDBExtract::readKeys(Reader& r) {
    const QString sql =
        QStringLiteral("select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name, "
                       "C.rdb$index_name, I.rdb$index_type, ") +
        (m_caps.refRules ? QStringLiteral("R.rdb$update_rule, R.rdb$delete_rule, ")
                         : QStringLiteral("null, null, ")) +
        QStringLiteral("I2.rdb$relation_name, I2.rdb$index_name from Rdb$Relation_Constraints C "
                       "left join rdb$indices I on I.rdb$index_name = C.rdb$index_name "
                       "left join rdb$ref_constraints R on R.rdb$constraint_name = C.rdb$constraint_name "
                       "left join rdb$indices I2 on I2.rdb$index_name = I.rdb$foreign_key "
                       "join rdb$relations REL on REL.rdb$relation_name = C.rdb$relation_name "
                       "where C.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
                       "and (REL.rdb$system_flag <> 1 or REL.rdb$system_flag is null) ") +
        ibe(QStringLiteral("C.rdb$constraint_name")) +
        QStringLiteral("order by C.rdb$constraint_type, C.rdb$constraint_name");
    QString lastType;
    r.run(sql, [&](Reader::Row& row) {
        const QString type = row.str(1);
        const int ctype = type == QLatin1String("PRIMARY KEY") ? TCtrData::PrimaryKey
                          : type == QLatin1String("UNIQUE")    ? TCtrData::Unique
                                                               : TCtrData::ForeignKey;
        // Rows of unselected kinds are skipped before they reach the log, so no heading appears
        // for a kind that is not read.
        if ((ctype == TCtrData::PrimaryKey && !has(TCompareObject::coPrimaryKey)) ||
            (ctype == TCtrData::Unique && !has(TCompareObject::coUnique)) ||
            (ctype == TCtrData::ForeignKey && !has(TCompareObject::coForeignKey)))
            return;
        if (type != lastType) {
            lastType = type;
            log(ctype == TCtrData::PrimaryKey ? QStringLiteral("Extracting primary keys...")
                : ctype == TCtrData::Unique   ? QStringLiteral("Extracting unique constraints...")
                                              : QStringLiteral("Extracting foreign keys..."));
        }
        auto c = std::make_unique<TCtrData>(QString());
        setConstraintName(*c, row.str(0));
        c->ctype = ctype;
        c->table = row.str(2);
        const QString index = row.str(3);
        c->columns = m_segments[index];
        const bool desc = row.num(4) != 0;
        const QString ownName = row.str(0);
        // The index is named in the constraint only when it has no RDB$ name and differs from the
        // constraint's name, or shares that name but is descending. An index RDB$PRIMARY5, or an
        // ascending index named like its key, gives no index clause; IX_ORD_ID is kept.
        if ((!index.startsWith(QLatin1String("RDB$")) && index != ownName) || (index == ownName && desc)) {
            c->indexName = index;
            c->indexDescending = desc;
        }
        // The rule columns are null when the server lacks them, which gives empty rules. The
        // referenced columns come from the segments of the referenced index.
        if (ctype == TCtrData::ForeignKey) {
            c->updateRule = ruleText(row.str(5));
            c->deleteRule = ruleText(row.str(6));
            c->refTable = row.str(7);
            c->refColumns = m_segments[row.str(8)];
        }
        logObject(c->createText());
        m_objs->add(std::move(c));
    });
}

// Each check's text is taken from its trigger of type 1. m_checksByTrigger maps that trigger's
// name to the constraint, so dependencies recorded on the trigger land on the check.
void TIBDBExtract::readChecks(Reader& r) {
    log(QStringLiteral("Extracting check constraints..."));
    const QString sql =
        QStringLiteral("select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, T.Rdb$Trigger_Source, "
                       "T.Rdb$Relation_Name from Rdb$Check_Constraints C, Rdb$Triggers T "
                       "where T.Rdb$Trigger_Name=C.Rdb$Trigger_Name and T.Rdb$Trigger_Type=1 "
                       "and (T.rdb$system_flag <> 1 or T.rdb$system_flag is null) ") +
        ibe(QStringLiteral("C.rdb$constraint_name")) + QStringLiteral("Order by C.Rdb$Constraint_Name");
    r.run(sql, [&](Reader::Row& row) {
        auto c = std::make_unique<TCtrData>(QString());
        setConstraintName(*c, row.str(0));
        c->ctype = TCtrData::Check;
        // Leading comments and then CHECK are removed: "CHECK (QTY > 0)" gives "(QTY > 0)".
        c->check =
            closeLineComment(stripLeadingWord(skipLeadingComments(row.text(2)), QStringLiteral("CHECK")));
        c->table = row.str(3);
        const QString trigger = row.str(1);
        logObject(c->createText());
        // add returns the stored constraint, and that pointer is what m_checksByTrigger keeps.
        m_checksByTrigger[trigger] = m_objs->add(std::move(c));
    });
}

// Without RDB$SYSTEM_FLAG on RDB$ROLES every role is read; without RDB$DESCRIPTION the description
// is null.
void TIBDBExtract::readRoles(Reader& r) {
    log(QStringLiteral("Extracting roles..."));
    const QString sql =
        QStringLiteral("select rdb$role_name, rdb$owner_name, ") +
        (m_caps.roleDescription ? QStringLiteral("rdb$description") : QStringLiteral("null")) +
        QStringLiteral(" from rdb$roles ") +
        (m_caps.roleSystemFlag ? QStringLiteral("where (rdb$system_flag <> 1 or rdb$system_flag is null) ")
                               : QString()) +
        QStringLiteral("order by rdb$role_name");
    r.run(sql, [&](Reader::Row& row) {
        auto role = std::make_unique<TRolData>(row.str(0));
        role->roleOwner = row.str(1);
        role->description = row.text(2);
        logObject(role->name);
        m_objs->add(std::move(role));
    });
}

// A union of four kinds of grant: role memberships (privilege M), table and view privileges given
// to others than the owner on SQL-secured relations, EXECUTE on procedures for non-owners, and
// from ODS 12 EXECUTE on standalone functions and packages. Rows are ordered by SRT (0 in every
// branch), grantee, column and grant option.
void TIBDBExtract::readGrants(Reader& r) {
    log(QStringLiteral("Extracting grants..."));
    const QString ibeLine = ibe(QStringLiteral("PRV.RDB$RELATION_NAME"));
    const QString columns = QStringLiteral(" SELECT PRV.RDB$USER, PRV.RDB$GRANTOR, PRV.RDB$PRIVILEGE,"
                                           " PRV.RDB$GRANT_OPTION, PRV.RDB$RELATION_NAME, PRV.RDB$FIELD_NAME,"
                                           " PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, Cast(0 as integer) SRT");
    const QString sql =
        columns +
        QStringLiteral(
            " FROM RDB$USER_PRIVILEGES PRV WHERE PRV.RDB$OBJECT_TYPE = 13 AND PRV.RDB$USER_TYPE = 8 AND "
            "PRV.RDB$PRIVILEGE = 'M' ") +
        ibeLine + QStringLiteral(" UNION") + columns +
        QStringLiteral(
            " FROM RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL WHERE PRV.RDB$RELATION_NAME = "
            "REL.RDB$RELATION_NAME and PRV.RDB$PRIVILEGE <> 'M' AND REL.RDB$OWNER_NAME <> PRV.RDB$USER AND "
            "REL.RDB$SECURITY_CLASS STARTING WITH 'SQL$' ") +
        ibeLine + QStringLiteral(" UNION") + columns +
        QStringLiteral(" FROM RDB$USER_PRIVILEGES PRV, RDB$PROCEDURES PRC WHERE PRV.RDB$OBJECT_TYPE = 5 AND "
                       "PRV.RDB$RELATION_NAME = PRC.RDB$PROCEDURE_NAME AND PRV.RDB$PRIVILEGE = 'X' AND "
                       "PRC.RDB$OWNER_NAME <> PRV.RDB$USER ") +
        ibeLine +
        // Functions and packages (Firebird 3): EXECUTE given to others than their owner.
        (m_objs->ServerOptions.odsMajor >= 12
             ? QStringLiteral(" UNION") + columns +
                   QStringLiteral(
                       " FROM RDB$USER_PRIVILEGES PRV, RDB$FUNCTIONS FN WHERE PRV.RDB$OBJECT_TYPE = 15 AND "
                       "PRV.RDB$RELATION_NAME = FN.RDB$FUNCTION_NAME AND FN.RDB$PACKAGE_NAME IS NULL AND "
                       "PRV.RDB$PRIVILEGE = 'X' AND FN.RDB$OWNER_NAME <> PRV.RDB$USER ") +
                   ibeLine + QStringLiteral(" UNION") + columns +
                   QStringLiteral(
                       " FROM RDB$USER_PRIVILEGES PRV, RDB$PACKAGES PK WHERE PRV.RDB$OBJECT_TYPE = 18 AND "
                       "PRV.RDB$RELATION_NAME = PK.RDB$PACKAGE_NAME AND PRV.RDB$PRIVILEGE = 'X' AND "
                       "PK.RDB$OWNER_NAME <> PRV.RDB$USER ") +
                   ibeLine
             : QString()) +
        QStringLiteral(" ORDER BY  9, 1, 6, 4");
    r.run(sql, [&](Reader::Row& row) {
        const QString grantee = row.str(0);
        const QString privilege = row.str(2);
        const bool option = row.num(3) != 0;
        const QString object = row.str(4);
        const QString column = row.str(5);
        const QString key = TGntData::makeKey(grantee, object, column, option);
        auto* g = static_cast<TGntData*>(m_objs->find(DbKind::Grant, key));
        if (!g) {
            auto n = std::make_unique<TGntData>(key);
            n->grantee = grantee;
            n->grantor = row.str(1);
            n->option = option;
            n->object = object;
            n->column = column;
            n->objectType = row.num(7);
            // The grantee's user type picks its kind; any code not listed here is treated as a
            // user.
            switch (row.num(6)) {
            case 13:
                n->granteeKind = TGntData::GranteeKind::Role;
                break;
            case 5:
                n->granteeKind = TGntData::GranteeKind::Procedure;
                break;
            case 2:
                n->granteeKind = TGntData::GranteeKind::Trigger;
                break;
            case 1:
                n->granteeKind = TGntData::GranteeKind::View;
                break;
            case 15:
                n->granteeKind = TGntData::GranteeKind::Function;
                break;
            case 18:
                n->granteeKind = TGntData::GranteeKind::Package;
                break;
            default:
                n->granteeKind = TGntData::GranteeKind::User;
                break;
            }
            g = static_cast<TGntData*>(m_objs->add(std::move(n)));
        }
        if (!g->privileges.contains(privilege))
            g->privileges += privilege;
    });
    // Grants are logged only after all rows are merged, so each line shows the full list of
    // privileges.
    for (const auto& [k, g] : m_objs->grants)
        logObject(static_cast<TGntData*>(g.get())->createText());
}

void TIBDBExtract::linkStructure() {
    // Links the model knows without reading bodies: what a column, index, constraint, trigger or grant
    // stands on.
    auto relation = [&](const QString& n) -> TDbObj* {
        if (TDbObj* t = m_objs->find(DbKind::Table, n))
            return t;
        return m_objs->find(DbKind::View, n);
    };
    // Table columns depend on their domains, and procedures on the domains of their parameters.
    for (const auto& [k, t] : m_objs->tables)
        for (auto& c : static_cast<TTblData*>(t.get())->columns)
            if (!c->domain.isEmpty())
                c->addDependency(m_objs->find(DbKind::Domain, c->domain));
    for (const auto& [k, p] : m_objs->procedures) {
        auto* prc = static_cast<TPrcData*>(p.get());
        for (auto* list : {&prc->inputs, &prc->outputs})
            for (auto& f : *list)
                if (!f->domain.isEmpty())
                    prc->addDependency(m_objs->find(DbKind::Domain, f->domain));
    }
    // An index depends on its relation as a whole and on each of its columns.
    for (const auto& [k, o] : m_objs->indexes) {
        auto* i = static_cast<TIdxData*>(o.get());
        i->addDependency(relation(i->table));
        for (const auto& s : i->segments)
            i->addDependency(relation(i->table), s);
    }
    // Primary and unique keys by table, for the foreign keys that reference them.
    std::multimap<QString, TCtrData*> keysByTable;
    for (const auto& [k, o] : m_objs->constraints) {
        auto* key = static_cast<TCtrData*>(o.get());
        if (key->ctype == TCtrData::PrimaryKey || key->ctype == TCtrData::Unique)
            keysByTable.emplace(key->table, key);
    }
    // Every constraint depends on its table and its columns. A foreign key also depends on the
    // referenced table and the referenced columns.
    for (const auto& [k, o] : m_objs->constraints) {
        auto* c = static_cast<TCtrData*>(o.get());
        for (const auto& s : c->columns)
            c->addDependency(relation(c->table), s);
        c->addDependency(relation(c->table));
        if (c->ctype == TCtrData::ForeignKey) {
            c->addDependency(relation(c->refTable));
            for (const auto& s : c->refColumns)
                c->addDependency(relation(c->refTable), s);
            // The key it references: dropping that key needs the foreign key gone first.
            const auto [from, to] = keysByTable.equal_range(c->refTable);
            // A key matches only when its column list equals the referenced columns in the same
            // order, so a unique key on (A, B) is not matched by a reference to (B, A).
            for (auto it = from; it != to; ++it)
                if (it->second->columns == c->refColumns)
                    c->addDependency(it->second);
        }
    }
    // Each trigger depends on the relation named by its table.
    for (const auto& [k, o] : m_objs->triggers)
        o->addDependency(relation(static_cast<TTrgData*>(o.get())->table));
    for (const auto& [k, o] : m_objs->grants) {
        auto* g = static_cast<TGntData*>(o.get());
        // A membership grant (M) depends on the granted role. Object types 5, 15 and 18 point to a
        // procedure, function and package; anything else is a relation, together with the column
        // when one is named.
        if (g->privileges.contains(QLatin1Char('M')))
            g->addDependency(m_objs->find(DbKind::Role, g->object));
        else if (g->objectType == 5)
            g->addDependency(m_objs->find(DbKind::Procedure, g->object));
        else if (g->objectType == 15)
            g->addDependency(m_objs->find(DbKind::Function, g->object));
        else if (g->objectType == 18)
            g->addDependency(m_objs->find(DbKind::Package, g->object));
        else
            g->addDependency(relation(g->object), g->column);
        // The grantee is linked too when it is a database object; user grantees have no object in
        // the model.
        switch (g->granteeKind) {
        case TGntData::GranteeKind::Role:
            g->addDependency(m_objs->find(DbKind::Role, g->grantee));
            break;
        case TGntData::GranteeKind::Procedure:
            g->addDependency(m_objs->find(DbKind::Procedure, g->grantee));
            break;
        case TGntData::GranteeKind::Trigger:
            g->addDependency(m_objs->find(DbKind::Trigger, g->grantee));
            break;
        case TGntData::GranteeKind::View:
            g->addDependency(m_objs->find(DbKind::View, g->grantee));
            break;
        case TGntData::GranteeKind::Function:
            g->addDependency(m_objs->find(DbKind::Function, g->grantee));
            break;
        case TGntData::GranteeKind::Package:
            g->addDependency(m_objs->find(DbKind::Package, g->grantee));
            break;
        default:
            break;
        }
    }
}

void TIBDBExtract::readDependencies(Reader& r) {
    // The server records every reference a body or expression makes when it compiles it; those records
    // are read in one statement instead of parsing every text again.
    auto byType = [&](int type, const QString& n) -> TDbObj* {
        // Maps dependency type codes to the model: 0 table or view, 1 view, 2 trigger or the check
        // that owns it, 3 a column by field source, 5 procedure, 6 index, 7 exception, 9 domain,
        // 14 generator, 15 function, 18 and 19 package. Any other code, or a name not in the
        // model, gives null.
        switch (type) {
        case 0:
            if (TDbObj* t = m_objs->find(DbKind::Table, n))
                return t;
            return m_objs->find(DbKind::View, n);
        case 1:
            return m_objs->find(DbKind::View, n);
        case 2:
            if (TDbObj* t = m_objs->find(DbKind::Trigger, n))
                return t;
            if (auto it = m_checksByTrigger.find(n); it != m_checksByTrigger.end())
                return it->second;
            return nullptr;
        case 3: {
            auto it = m_columnsBySource.find(n);
            return it == m_columnsBySource.end() ? nullptr : it->second;
        }
        case 5:
            return m_objs->find(DbKind::Procedure, n);
        case 6:
            return m_objs->find(DbKind::Index, n);
        case 7:
            return m_objs->find(DbKind::Exception, n);
        case 9:
            return m_objs->find(DbKind::Domain, n);
        case 14:
            return m_objs->find(DbKind::Generator, n);
        case 15:
            return m_objs->find(DbKind::Function, n);
        case 18: // package header
        case 19: // package body
            return m_objs->find(DbKind::Package, n);
        default:
            return nullptr;
        }
    };
    // A routine of a package is recorded with the package's name: what uses it depends on the package.
    const bool packages = m_objs->ServerOptions.odsMajor >= 12;
    // Every row of RDB$DEPENDENCIES is read; a row is used only when both ends are objects of the
    // model.
    r.run(QStringLiteral("select rdb$dependent_name, rdb$dependent_type, rdb$depended_on_name, "
                         "rdb$depended_on_type, rdb$field_name, ") +
              (packages ? QStringLiteral("rdb$package_name") : QStringLiteral("cast(null as char(31))")) +
              QStringLiteral(" from rdb$dependencies"),
          [&](Reader::Row& row) {
              TDbObj* user = byType(row.num(1), row.str(0));
              // Before ODS 12 the package column is selected as null, which str turns into an
              // empty string, so the used object is always resolved by its type.
              const QString package = row.str(5);
              TDbObj* used =
                  package.isEmpty() ? byType(row.num(3), row.str(2)) : m_objs->find(DbKind::Package, package);
              if (!user || !used)
                  return;
              const QString field = row.str(4);
              // The field name is passed only when the used object is a table or view, so a column
              // dependency is recorded against its relation together with that column.
              user->addDependency(
                  used, (used->kind == DbKind::Table || used->kind == DbKind::View) ? field : QString());
          });
}

} // namespace qm::comparer
