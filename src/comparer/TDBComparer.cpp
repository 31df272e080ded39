/*
 * Compares two extracted database structures, master and target, and writes the script that turns
 * the target into the master. Compare first pairs objects of the same key through match, setting
 * counterpart and present on both sides. It then runs a fixed sequence of steps, each adding
 * statements to the comparer's own script, with drops placed before the alters and creations that
 * could conflict with them. The objects' own create and drop methods write most statements, and
 * flags such as emptied, readSource, headAltered and bodyReplaced carry what one step did to later
 * steps and to the repeated passes. Group wraps each step so its banner appears only when it wrote
 * something, and transferTo copies the finished script into a TCustomSQLExec.
 */
#include "comparer/TDBComparer.h"

#include "comparer/TDbKinds.h"
#include "comparer/TIBDBExtract.h"
#include "fb/FieldTypes.h"

#include <algorithm>

namespace qm::comparer {

namespace FieldType = fb::FieldType;

namespace {

const QString Eol = QStringLiteral("\r\n");

// The cast is unchecked. Each caller picks the type from the list it walks or from the object's
// kind.
template <class T> T* as(TDbObj* o) {
    return static_cast<T*>(o);
}

// The type a column is declared with: its domain, or its SQL type with array bounds and character set.
QString typeDeclaration(const TFldData& f, bool withCharset = true) {
    // A column typed by a domain is declared by the domain's quoted name. Two columns with
    // different domains therefore differ here even when the domains' types are the same.
    if (!f.domain.isEmpty())
        return f.quote(f.domain);
    return f.declaredType(withCharset);
}

// The plain type of a column, through its domain when it has one.
const TFldData& effectiveType(const TFldData& f) {
    // When the column has no owner or its domain is not found there, the column's own data is
    // used.
    if (!f.domain.isEmpty() && f.owner)
        if (auto* d = as<TDmnData>(f.owner->find(DbKind::Domain, f.domain)))
            return d->fld;
    return f;
}

bool sameStringKind(const TFldData& a, const TFldData& b) {
    // Both sides must be strings of the same type, so CHAR against VARCHAR is not the same kind.
    return a.isString() && a.type == b.type;
}

// The storage kind of exact numbers: NUMERIC(9,2) is stored as INTEGER.
int storageKind(const TFldData& f) {
    return f.type;
}

} // namespace

// Returns 1 when the change from the target's type to the master's counts as widening, -1 when it
// counts as narrowing, and 0 when the two are the same. Example: target SMALLINT with master
// INTEGER gives 1, target INTEGER with master SMALLINT gives -1, and target VARCHAR(20) with
// master VARCHAR(10) gives -1.
int wideningTest(const TFldData& mField, const TFldData& tField) {
    const TFldData& m = effectiveType(mField);
    const TFldData& t = effectiveType(tField);
    if (!mField.domain.isEmpty() && m.name == mField.name && m.role != TFldData::Role::DomainType)
        return 1; // the domain could not be found
    // Any difference in array bounds counts as narrowing, whatever the element types.
    if (m.dimensions != t.dimensions)
        return -1;
    const int mt = storageKind(m);
    const int tt = storageKind(t);
    if (mt != tt) {
        auto isStr = [](int type) { return type == FieldType::Char || type == FieldType::VarChar; };
        // Different storage kinds are judged by the target's kind. For instance, master DOUBLE
        // over target FLOAT is widening, anything over target DOUBLE or BLOB is narrowing, and a
        // target kind not listed makes any change widening.
        switch (tt) {
        case FieldType::Integer:
            return mt == FieldType::SmallInt ? -1 : 1;
        case FieldType::BigInt:
            return mt == FieldType::Integer || mt == FieldType::SmallInt ? -1 : 1;
        case FieldType::SmallInt:
            return mt == FieldType::Integer || mt == FieldType::BigInt ? 1 : -1;
        case FieldType::Float:
            return mt == FieldType::Double ? 1 : -1;
        case FieldType::Double:
        case FieldType::Blob:
            return -1;
        case FieldType::Char:
        case FieldType::VarChar:
            return isStr(mt) ? 1 : -1;
        default:
            return 1;
        }
    }
    // For strings only the character lengths count. Example: target CHAR(10) with master CHAR(20)
    // gives 1, and equal lengths give 0.
    if ((mt == FieldType::Char || mt == FieldType::VarChar) && (tt == FieldType::Char || tt == FieldType::VarChar)) {
        if (t.charLength < m.charLength)
            return 1;
        return t.charLength > m.charLength ? -1 : 0;
    }
    // Same storage kind: widening needs a master precision no smaller and a master scale no
    // greater than the target's, as the values are stored.
    if (m.scale != t.scale || m.precision != t.precision)
        return m.precision >= t.precision && m.scale <= t.scale ? 1 : -1;
    return 0;
}

// A group of statements under a banner: the banner is written only when the group adds anything, and
// the group ends with a blank line.
class TDBComparer::Group {
public:
    // m_start is the script's size when the group opens. The destructor inserts the banner at that
    // index, so it lands before the group's first statement even when nested calls added more.
    Group(TDBComparer& c, const QString& banner) : m_c(c), m_banner(banner), m_start(c.script().count()) {}
    ~Group() {
        // If the group added nothing, no banner, blank line or log line is written.
        if (m_c.script().count() == m_start)
            return;
        m_c.script().insert(m_start, OutStatement{QStringLiteral("/* ") + m_banner + QStringLiteral(" */"),
                                                  out::Comment, out::CommentLine});
        // A blank comment line closes the group so the rendered script keeps groups apart.
        m_c.script().add(QString(), out::Comment, out::CommentLine);
        m_c.log(m_banner);
    }

private:
    TDBComparer& m_c;
    QString m_banner;
    int m_start;
};

bool TDBComparer::hasConstraints() const {
    return has(TCompareObject::coPrimaryKey) || has(TCompareObject::coForeignKey) ||
           has(TCompareObject::coUnique) || has(TCompareObject::coCheck);
}

bool TDBComparer::newServer() const {
    // Only InterBase 4.x and 5.x count as old servers. Every other version, InterBase 6 included,
    // takes the newServer paths.
    return m_version != TServerVersion::st_InterBase_4x && m_version != TServerVersion::st_InterBase_5x;
}

void TDBComparer::log(const QString& line) {
    if (OnLogNextLine)
        OnLogNextLine(line);
}

void TDBComparer::error(const QString& text) {
    if (OnErrorMessage)
        OnErrorMessage(text);
}

void TDBComparer::add(const QString& text, int type, int action, int kind, const QString& name,
                      const QString& second) {
    script().add(text, type, action, kind, name, second);
}

void TDBComparer::comment(const QString& text) {
    // Notes for the user are SQL comments, so that the script still runs.
    script().comment(text.startsWith(QLatin1String("/*")) ? text : TDbObj::comment(text));
}

void TDBComparer::differenceComment(const QString& text) {
    script().differenceComment(text.startsWith(QLatin1String("/*")) ? text : TDbObj::comment(text));
}

bool TDBComparer::Extract() {
    const QString prefix = QStringLiteral("TDBComparer(") + Name + QStringLiteral(")");
    if (OnBeforeExtract)
        OnBeforeExtract();
    // The target side runs first and then the master. The first missing property or failed
    // extraction stops the whole run, and OnAfterExtract is then not called.
    struct Side {
        TIBDBExtract* reader;
        TDBStructure* structure;
        const char* readerProperty;
        const char* structureProperty;
        std::function<void()>& before;
        std::function<void()>& after;
    };
    Side sides[] = {{ExtractorTarget, DBStructureTarget, "ExtractorTarget", "DBStructureTarget",
                     OnBeforeExtractTarget, OnAfterExtractTarget},
                    {ExtractorMaster, DBStructureMaster, "ExtractorMaster", "DBStructureMaster",
                     OnBeforeExtractMaster, OnAfterExtractMaster}};
    for (Side& side : sides) {
        if (!side.reader) {
            error(prefix +
                  QStringLiteral(": property %1 not assigned.").arg(QLatin1String(side.readerProperty)));
            return false;
        }
        if (!side.structure) {
            error(prefix +
                  QStringLiteral(": property %1 not assigned.").arg(QLatin1String(side.structureProperty)));
            return false;
        }
        if (side.before)
            side.before();
        side.reader->DBStructure = side.structure;
        // With ExtractOnlyComparedObjects a reader receives only the compared object set;
        // otherwise it reads every kind.
        side.reader->ObjectSet = options().ExtractOnlyComparedObjects ? CompareObjects : allCompareObjects();
        side.reader->IgnoreIBEObjects = options().IgnoreIBEObjects;
        side.reader->ShowFullLog = ShowFullLog;
        // Handlers already set on a reader are kept, and only empty ones take the comparer's.
        if (!side.reader->OnErrorMessage)
            side.reader->OnErrorMessage = OnErrorMessage;
        if (!side.reader->OnLogNextLine)
            side.reader->OnLogNextLine = OnLogNextLine;
        if (!side.reader->Extract())
            return false;
        if (side.after)
            side.after();
    }
    if (OnAfterExtract)
        OnAfterExtract();
    return true;
}

bool TDBComparer::Compare() {
    const QString prefix = QStringLiteral("TDBComparer(") + Name + QStringLiteral(")");
    if (!DBStructureTarget) {
        error(prefix + QStringLiteral(": property DBStructureTarget not assigned."));
        return false;
    }
    if (!DBStructureMaster) {
        error(prefix + QStringLiteral(": property DBStructureMaster not assigned."));
        return false;
    }
    m_master = &DBStructureMaster->objs;
    m_target = &DBStructureTarget->objs;
    // A target read as Firebird 3 forces the Firebird 3 rules. Otherwise the version set in
    // IBServerOptions applies, whatever version the target reported.
    m_version = m_target->ServerOptions.SQLServerVersion == TServerVersion::st_FireBird_3x
                    ? TServerVersion::st_FireBird_3x
                    : IBServerOptions.SQLServerVersion;
    // match runs before OnBeforeCompare, so a handler already sees counterpart and present set on
    // both sides.
    match();
    if (OnBeforeCompare)
        OnBeforeCompare();
    script().clear();
    // Both structures share the options, the version, the object set and this comparer's script.
    // Statements their objects write during the steps therefore land in one script.
    for (TObjs* s : {m_master, m_target}) {
        s->ServerOptions.CompareOptions = options();
        s->ServerOptions.SQLServerVersion = m_version;
        s->ObjectSet = CompareObjects;
        s->Script = &script();
    }
    // The master's texts are produced for the target's dialect.
    m_master->ServerOptions.SQLDialect = m_target->ServerOptions.SQLDialect;
    log(QStringLiteral("Comparing databases..."));

    // Step 1, comparing matched tables, is done where they are altered (step 18).
    header();
    // Database and DDL triggers about to go or change must not act on the script's own statements.
    setAsideTriggersOutsideTables();
    // A changed default character set is set, and the connection renewed, before any statement
    // that creates, alters or drops an object.
    databaseCharset();
    // Constraints that are missing from the master or changed are dropped before any table, index
    // or domain is dropped or altered. createConstraints writes the master's constraints back near
    // the end.
    if (hasConstraints())
        dropConstraints();
    if (has(TCompareObject::coDomain))
        createMissing(m_master->domains, QStringLiteral("Create Domains..."));
    if (hasFunctions())
        createMissing(m_master->functions, QStringLiteral("Declare UDF"));
    // Table triggers about to go are emptied before any procedure is dropped.
    if (has(TCompareObject::coTrigger))
        emptyTriggersBeforeDrop();
    if (has(TCompareObject::coPackage))
        dropMissing(m_target->packages, QStringLiteral("Drop Package..."));
    if (has(TCompareObject::coProcedure))
        dropProcedures();
    if (has(TCompareObject::coTrigger))
        dropMissing(m_target->triggers, QStringLiteral("Drop Trigger..."), tableTrigger);
    if (has(TCompareObject::coIndex))
        dropMissing(m_target->indexes, QStringLiteral("Drop Index..."));
    if (has(TCompareObject::coView))
        dropMissing(m_target->views, QStringLiteral("Drop View..."));
    if (hasFunctions())
        alterFunctions();
    if (has(TCompareObject::coException))
        dropMissing(m_target->exceptions, QStringLiteral("Drop Exception..."));
    if (hasFunctions())
        dropMissing(m_target->functions, QStringLiteral("Drop UDF"));
    if (has(TCompareObject::coDomain))
        alterDomains();
    // Tables go in four passes: missing tables, missing columns of matched tables, alters of
    // matched columns, and then drops of columns and tables.
    if (has(TCompareObject::coTable)) {
        createMissing(m_master->tables, QStringLiteral("Create Table..."));
        createColumns();
        alterTables();
        dropColumnsAndTables();
    }
    if (has(TCompareObject::coProcedure))
        createMissing(m_master->procedures, QStringLiteral("Create Procedure..."));
    // Domains missing from the master are dropped only after tables and columns have been created,
    // altered and dropped.
    if (has(TCompareObject::coDomain))
        dropMissing(m_target->domains, QStringLiteral("Drop domains..."));
    // Views are created after tables and procedures. alterViews then recreates the views whose
    // text changed.
    if (has(TCompareObject::coView))
        createMissing(m_master->views, QStringLiteral("Create Views..."));
    if (has(TCompareObject::coView))
        alterViews();
    if (has(TCompareObject::coIndex))
        indexes();
    if (has(TCompareObject::coGenerator))
        createMissing(m_master->generators, QStringLiteral("Create generator..."));
    if (has(TCompareObject::coException))
        exceptions();
    if (hasConstraints())
        createConstraints();
    if (has(TCompareObject::coPackage))
        packages();
    // The first procedures pass alters the changed heads and restores bodies in dependency order
    // before triggers are created or altered.
    if (has(TCompareObject::coProcedure))
        procedures();
    if (hasFunctions())
        restoreFunctions();
    if (has(TCompareObject::coTrigger))
        createMissing(m_master->triggers, QStringLiteral("Create Trigger..."), tableTrigger);
    // A second pass creates the views that were dropped by steps in between, such as procedures(),
    // which drops the views using a procedure whose head changed.
    if (has(TCompareObject::coView))
        createMissing(m_master->views, QStringLiteral("Create Views..."));
    if (has(TCompareObject::coTrigger))
        alterTriggers(QStringLiteral("Alter exist trigger..."), tableTrigger);
    if (has(TCompareObject::coGenerator))
        generators();
    // The second pass writes only bodies emptied or changed since the first. Bodies already
    // restored have emptied cleared and readSource equal to the master's source, and altered heads
    // carry headAltered.
    if (has(TCompareObject::coProcedure))
        procedures();
    // The second pass over functions skips those already restored, by the same emptied and
    // readSource marks.
    if (hasFunctions())
        restoreFunctions();
    if (has(TCompareObject::coTable) && options().UpdateFieldPosition)
        positions();
    if (has(TCompareObject::coRole))
        roles();
    if (has(TCompareObject::coGrant) || has(TCompareObject::coRoleGrant) || has(TCompareObject::coUserGrant))
        grants();
    if (has(TCompareObject::coRole))
        dropMissing(m_target->roles, QStringLiteral("Drop Role"));
    // Last, so that they act on the finished structure only.
    createTriggersOutsideTables();
    // Without SQLExec the script stays in this comparer only.
    if (SQLExec)
        transferTo(*SQLExec);
    if (OnAfterCompare)
        OnAfterCompare();
    return true;
}

void TDBComparer::transferTo(TCustomSQLExec& engine) const {
    // Clear resets the engine's server options, so the server version keeps its default and only
    // the values copied below are set.
    engine.Clear();
    if (m_target) {
        const auto& so = m_target->ServerOptions;
        engine.IBServerOptions.SQLDialect = so.SQLDialect;
        engine.IBServerOptions.DBCharSet = so.DBCharSet;
        const auto& co = m_target->ConnectionOptions;
        engine.ConnectOptions.DatabaseName = co.DatabaseName;
        engine.ConnectOptions.UserName = co.UserName;
        engine.ConnectOptions.Password = co.Password;
        engine.ConnectOptions.RoleName = co.RoleName;
        engine.ConnectOptions.ClientLibrary = co.ClientLibrary;
    }
    engine.IBServerOptions.CompareOptions.GenerateCOMMIT = options().GenerateCOMMIT;
    engine.IBServerOptions.CompareOptions.UseRECONNECT = options().UseRECONNECT;
    // Each statement takes the engine's default terminator. OnStatementAdd on the engine may veto
    // any of them, and for a vetoed one the description is not copied.
    for (const OutStatement& st : m_own.statements())
        if (TStatement* added =
                engine.AddStatement(st.text, st.type, {}, st.secondName, st.action, st.kind, st.name))
            added->description = st.description;
}

// Missing objects the given one depends on are created, together with what they need in turn.
// Columns are left to their tables.
void TDBComparer::ensureUsed(TDbObj* o) {
    // A body is written only once what it uses exists again.
    for (const auto& d : o->dependsOn)
        if (d.obj && !d.obj->present && d.obj->kind != DbKind::Column)
            d.obj->createWithDependencies();
}

// ---- matching --------------------------------------------------------------------------------------

namespace {

// Clears the per-run state so Compare can run again over the same structures. readSource keeps the
// text as first read, and a view's source returns to it, which undoes the WITH CHECK OPTION
// adjustment made by an earlier match.
void resetState(TDbObj* o) {
    o->counterpart = nullptr;
    o->bodyReplaced = false;
    for (auto& d : o->dependsOn)
        d.active = true;
    for (auto& d : o->usedBy)
        d.active = true;
    if (o->kind == DbKind::Procedure) {
        auto* p = as<TPrcData>(o);
        p->emptied = false;
        p->headAltered = false;
        if (p->readSource.isEmpty())
            p->readSource = p->source;
    } else if (o->kind == DbKind::Trigger) {
        auto* t = as<TTrgData>(o);
        t->emptied = false;
        t->setAside = false;
        if (t->readSource.isEmpty())
            t->readSource = t->source;
    } else if (o->kind == DbKind::View) {
        auto* v = as<TViwData>(o);
        if (v->readSource.isEmpty())
            v->readSource = v->source;
        v->source = v->readSource;
    } else if (auto* f = dynamic_cast<TPsqlFncData*>(o)) {
        f->emptied = false;
        if (f->readSource.isEmpty())
            f->readSource = f->source;
    } else if (o->kind == DbKind::Package) {
        as<TPkgData>(o)->bodyDropped = false;
        as<TPkgData>(o)->headerAltered = false;
    }
}

// The two arrays must list the same kinds in the same order, because lists are paired by position.
void forEachList(TObjs& objs, const std::function<void(TObjs::List&, TObjs::List*)>& f, TObjs& other) {
    TObjs::List* mine[] = {&objs.domains,    &objs.tables,     &objs.procedures, &objs.triggers,
                           &objs.generators, &objs.exceptions, &objs.functions,  &objs.views,
                           &objs.indexes,    &objs.roles,      &objs.grants,     &objs.constraints,
                           &objs.packages};
    TObjs::List* theirs[] = {&other.domains,    &other.tables,     &other.procedures, &other.triggers,
                             &other.generators, &other.exceptions, &other.functions,  &other.views,
                             &other.indexes,    &other.roles,      &other.grants,     &other.constraints,
                             &other.packages};
    for (size_t i = 0; i < std::size(mine); ++i)
        f(*mine[i], theirs[i]);
}

void relationColumns(TDbObj* o, const std::function<void(TFldData*)>& f) {
    if (o->kind == DbKind::Table || o->kind == DbKind::View)
        for (auto& c : as<TRelation>(o)->columns)
            f(c.get());
}

} // namespace

void TDBComparer::match() {
    // Both sides are reset first, including the columns of tables and views.
    for (TObjs* s : {m_master, m_target})
        forEachList(
            *s,
            [](TObjs::List& list, TObjs::List*) {
                for (auto& [k, o] : list) {
                    resetState(o.get());
                    relationColumns(o.get(), [](TFldData* c) { resetState(c); });
                }
            },
            *s);
    forEachList(
        *m_master,
        [](TObjs::List& list, TObjs::List* other) {
            for (auto& [k, o] : list) {
                // Objects pair by key within lists of the same kind. An object with no match keeps
                // a null counterpart.
                auto it = other->find(k);
                if (it == other->end())
                    continue;
                TDbObj* t = it->second.get();
                o->counterpart = t;
                t->counterpart = o.get();
                if (o->kind == DbKind::Table || o->kind == DbKind::View) {
                    auto* mr = as<TRelation>(o.get());
                    auto* tr = as<TRelation>(t);
                    // Columns pair by name, and only within relations that were matched.
                    for (auto& c : mr->columns)
                        if (TFldData* tc = tr->column(c->name)) {
                            c->counterpart = tc;
                            tc->counterpart = c.get();
                        }
                }
            }
        },
        *m_target);
    // WITH CHECK OPTION written in other letters is no difference.
    for (auto& [k, o] : m_master->views) {
        auto* m = as<TViwData>(o.get());
        auto* t = as<TViwData>(m->counterpart);
        static const QString Ending = QStringLiteral("WITH CHECK OPTION");
        // Example: the master ends with WITH CHECK OPTION and the target with with check option.
        // The target's last 17 characters are replaced by the master's, so the texts compare
        // equal.
        if (t && m->withCheckOption && t->withCheckOption) {
            const QString me = m->source.right(Ending.size());
            const QString te = t->source.right(Ending.size());
            if (me != te && me.compare(te, Qt::CaseInsensitive) == 0)
                t->source = t->source.left(t->source.size() - Ending.size()) + me;
        }
    }
    // present means the object exists in the target database as the script runs. A master object
    // starts present only when matched, and a target object always starts present.
    forEachList(
        *m_master,
        [](TObjs::List& list, TObjs::List*) {
            for (auto& [k, o] : list) {
                o->present = o->counterpart != nullptr;
                relationColumns(o.get(), [](TFldData* c) { c->present = c->counterpart != nullptr; });
            }
        },
        *m_target);
    forEachList(
        *m_target,
        [](TObjs::List& list, TObjs::List*) {
            for (auto& [k, o] : list) {
                o->present = true;
                relationColumns(o.get(), [](TFldData* c) { c->present = true; });
            }
        },
        *m_master);
}

// ---- header and database -----------------------------------------------------------------------------

void TDBComparer::header() {
    // The script opens with a comment describing the target, then SET NAMES, the dialect, CONNECT
    // and AUTODDL as the settings call for them.
    const auto& so = m_target->ServerOptions;
    // The cache size is cachePages times pageSize divided by 1024, computed in 64 bits. For
    // example, 2048 pages of 8192 bytes give 16384 Kb, and a page size of 0 shows 0.
    const int cacheKb = so.pageSize > 0 ? int(qint64(so.cachePages) * so.pageSize / 1024) : 0;
    comment(QStringLiteral("/*") + QStringLiteral(" Server version: ") + so.ServerVersionText +
            QStringLiteral(" ") + Eol +
            QStringLiteral("   SQLDialect: %1. ODS: %2.%3. Forced writes: %4. Sweep inteval: %5.")
                .arg(so.SQLDialect)
                .arg(so.odsMajor)
                .arg(so.odsMinor)
                .arg(so.forcedWrites ? QStringLiteral("On") : QStringLiteral("Off"))
                .arg(so.sweepInterval) +
            Eol +
            QStringLiteral("   Page size: %1. Cache pages: %2 (%3 Kb). Read-only: %4. ")
                .arg(so.pageSize)
                .arg(so.cachePages)
                .arg(cacheKb)
                .arg(so.readOnly ? QStringLiteral("True") : QStringLiteral("False")) +
            QStringLiteral("*/"));
    // An empty character set or NONE writes no SET NAMES line.
    if (!so.DBCharSet.isEmpty() && so.DBCharSet != QLatin1String("NONE"))
        add(QStringLiteral("SET NAMES ") + so.DBCharSet, out::SetNames, out::NoAction, out::NoKind,
            so.DBCharSet);
    // Only dialect 3 writes SET SQL DIALECT.
    if (so.SQLDialect == 3)
        add(QStringLiteral("SET SQL DIALECT 3"), out::SetSqlDialect, out::NoAction);
    const auto& co = m_target->ConnectionOptions;
    // The header's CONNECT always carries USER and PASSWORD, even when they are empty, and ROLE
    // only when set.
    if (!co.DatabaseName.isEmpty()) {
        QString text = QStringLiteral("CONNECT ") + quoteString(co.DatabaseName) + QStringLiteral(" USER ") +
                       quoteString(co.UserName) + QStringLiteral(" PASSWORD ") + quoteString(co.Password);
        if (!co.RoleName.isEmpty())
            text += QStringLiteral(" ROLE ") + quoteString(co.RoleName);
        add(text, out::Connect, out::NoAction);
    }
    // SET AUTODDL ON is written only without GenerateCOMMIT, because with it the engine adds
    // COMMIT WORK after each DDL statement.
    if (!options().GenerateCOMMIT)
        add(QStringLiteral("SET AUTODDL ON"), out::SetAutoDdl, out::NoAction);
}

void TDBComparer::databaseCharset() {
    const QString m = m_master->ServerOptions.DBCharSet;
    const QString t = m_target->ServerOptions.DBCharSet;
    if (!options().DbCharsetCompare || m == t)
        return;
    // Under fb3() the default set changes by DDL. Older servers get a direct update of
    // RDB$DATABASE, with Null when the master has no set.
    if (fb3()) {
        add(QStringLiteral("ALTER DATABASE SET DEFAULT CHARACTER SET ") +
                (m.isEmpty() ? QStringLiteral("NONE") : m),
            out::Sql, out::Alter, out::Database);
    } else {
        add(m.isEmpty()
                ? QStringLiteral("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null")
                : QStringLiteral("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = ") + quoteString(m),
            out::Sql, out::Alter, out::Database);
    }
    // The new SET NAMES comes before the reconnect and has its own statement type, so the engine
    // can tell it from the header's.
    add(QStringLiteral("SET NAMES ") + (m.isEmpty() ? QStringLiteral("NONE") : m),
        out::SetNamesAfterCharsetChange, out::NoAction, out::NoKind, m);
    reconnect();
}

void TDBComparer::reconnect() {
    // RECONNECT is also used when no database name exists to build a CONNECT from. This CONNECT
    // carries no ROLE clause.
    if (options().UseRECONNECT || m_target->ConnectionOptions.DatabaseName.isEmpty()) {
        add(QStringLiteral("RECONNECT"), out::Reconnect, out::NoAction);
    } else {
        const auto& co = m_target->ConnectionOptions;
        add(QStringLiteral("CONNECT ") + quoteString(co.DatabaseName) + QStringLiteral(" USER ") +
                quoteString(co.UserName) + QStringLiteral(" PASSWORD ") + quoteString(co.Password),
            out::Connect, out::NoAction);
    }
}

// ---- generic creation and dropping -------------------------------------------------------------------

void TDBComparer::createMissing(TObjs::List& masterList, const QString& banner, const Filter& only) {
    Group g(*this, banner);
    // Only master objects not yet present are created, and a filter, when given, narrows them
    // further.
    for (auto& [k, o] : masterList)
        if (!o->present && (!only || only(*this, o.get())))
            o->createWithDependencies();
}

void TDBComparer::dropMissing(TObjs::List& targetList, const QString& banner, const Filter& only) {
    Group g(*this, banner);
    // Only target objects that have no master counterpart and are still present are dropped,
    // within the filter when one is given.
    for (auto& [k, o] : targetList)
        if (!o->counterpart && o->present && (!only || only(*this, o.get())))
            o->dropWithDependencies();
}

bool TDBComparer::tableTrigger(const TDBComparer&, const TDbObj* o) {
    return static_cast<const TTrgData*>(o)->scope() == TTrgData::Scope::Table;
}

bool TDBComparer::comparedTriggerOutsideTables(const TDBComparer& c, const TDbObj* o) {
    const auto* t = static_cast<const TTrgData*>(o);
    return t->scope() != TTrgData::Scope::Table && c.has(t->compareObject());
}

void TDBComparer::setAsideTriggersOutsideTables() {
    // start spans both groups below, so a single reconnect follows when either the drops or the
    // deactivations wrote anything.
    const int start = script().count();
    dropMissing(m_target->triggers, QStringLiteral("Drop database and DDL triggers..."),
                comparedTriggerOutsideTables);
    {
        Group g(*this, QStringLiteral("Deactivate changed database and DDL triggers..."));
        for (auto& [k, o] : m_target->triggers) {
            auto* t = as<TTrgData>(o.get());
            auto* m = as<TTrgData>(t->counterpart);
            // Only active, compared database and DDL triggers whose create text differs are
            // switched off. setAside then keeps alterTriggers from toggling their activity again.
            if (!m || !t->active || !comparedTriggerOutsideTables(*this, t) ||
                m->createText() == t->createText())
                continue;
            add(QStringLiteral("ALTER TRIGGER ") + t->quote(t->name) + QStringLiteral(" INACTIVE"), out::Sql,
                out::Alter, out::Trigger, t->name);
            t->setAside = true;
        }
    }
    // The connection keeps the triggers it has loaded, and with them the tables they use: a new one
    // works without them.
    if (script().count() != start)
        reconnect();
}

void TDBComparer::createTriggersOutsideTables() {
    createMissing(m_master->triggers, QStringLiteral("Create database and DDL triggers..."),
                  comparedTriggerOutsideTables);
    alterTriggers(QStringLiteral("Alter database and DDL triggers..."), comparedTriggerOutsideTables);
}

void TDBComparer::describeChanged(TDbObj* m, TDbObj* t) {
    // A description statement is written only when descriptions are compared, both objects are
    // given, and the master object is present by now.
    if (has(TCompareObject::coDescription) && m && t && m->present && m->description != t->description)
        m->addDescriptionStatement();
}

void TDBComparer::dropConstraints() {
    Group g(*this, QStringLiteral("Drop Constraints..."));
    // Foreign keys first: the keys they reference can only go after them.
    for (int type : {TCtrData::ForeignKey, TCtrData::Check, TCtrData::Unique, TCtrData::PrimaryKey})
        for (auto& [k, o] : m_target->constraints) {
            auto* c = as<TCtrData>(o.get());
            if (c->ctype != type || !c->present)
                continue;
            // A constraint that is missing from the master, or whose create text differs, is
            // dropped. Foreign keys go first because the keys they reference can only go after
            // them.
            if (!c->counterpart || c->counterpart->createText() != c->createText())
                c->dropWithDependencies();
        }
}

void TDBComparer::emptyTriggersBeforeDrop() {
    Group g(*this, QStringLiteral("Empty trigger body before drop..."));
    // Only table triggers missing from the master are emptied here. Database and DDL triggers were
    // handled earlier by setAsideTriggersOutsideTables.
    for (auto& [k, o] : m_target->triggers)
        if (!o->counterpart && o->present && tableTrigger(*this, o.get()))
            as<TTrgData>(o.get())->addEmptyBody(out::EmptyBeforeDrop);
}

void TDBComparer::dropProcedures() {
    {
        Group g(*this, QStringLiteral("Alter Procedure (Before Drop)..."));
        // Every procedure to be dropped gets an empty body before the first of them is dropped.
        for (auto& [k, o] : m_target->procedures)
            if (!o->counterpart && o->present)
                as<TPrcData>(o.get())->addEmptyBody();
    }
    dropMissing(m_target->procedures, QStringLiteral("Drop Procedure..."));
}

// ---- external functions ------------------------------------------------------------------------------

void TDBComparer::alterFunctions() {
    Group g(*this, QStringLiteral("Alter UDF(Drop/Declare)"));
    for (auto& [k, o] : m_master->functions) {
        TDbObj* t = o->counterpart;
        if (!t)
            continue;
        // A PSQL function whose head stays gets its new body later, once everything it may use exists.
        auto* mp = dynamic_cast<TPsqlFncData*>(o.get());
        auto* tp = dynamic_cast<TPsqlFncData*>(t);
        // A pair of PSQL functions compares by signature only, and a body change is left to
        // restoreFunctions. Other functions compare their whole create text.
        const bool changed =
            mp && tp ? mp->signature() != tp->signature() : t->createText() != o->createText();
        if (changed) {
            // This loop writes only comment lines, one for each present dependant that is a
            // procedure, a trigger or a column.
            for (auto& d : t->usedBy) {
                if (!d.obj || !d.obj->present)
                    continue;
                if (d.obj->kind == DbKind::Procedure)
                    comment(TDbObj::comment(QStringLiteral(
                        "Empty dependent procedure body before Function Alter (Drop/Create)")));
                else if (d.obj->kind == DbKind::Trigger)
                    comment(TDbObj::comment(
                        QStringLiteral("Empty dependent trigger body before Function Alter (Drop/Create)")));
                else if (d.obj->kind == DbKind::Column)
                    comment(TDbObj::comment(
                        QStringLiteral("Drop Computed field before Function Alter (Drop/Create)")));
            }
            t->dropWithDependencies();
            o->createWithDependencies();
            if (tp) { // written whole, or emptied and restored with the others
                // With readSource set to the master's body, restoreFunctions writes this function
                // again only when it is emptied.
                tp->readSource = mp->source;
                tp->deterministic = mp->deterministic;
            }
        } else {
            describeChanged(o.get(), t);
            if (mp && tp)
                for (size_t i = 0; i < mp->arguments.size() && i < tp->arguments.size(); ++i)
                    describeChanged(mp->arguments[i].get(), tp->arguments[i].get());
        }
    }
}

// ---- domains -----------------------------------------------------------------------------------------

void TDBComparer::alterDomains() {
    Group g(*this, QStringLiteral("Alter Domains..."));
    // Only domains that are matched and still present are altered.
    for (auto& [k, o] : m_master->domains)
        if (o->counterpart && o->present) {
            alterDomain(as<TDmnData>(o.get()), as<TDmnData>(o->counterpart));
            describeChanged(o.get(), o->counterpart);
        }
}

// Writes each difference of a matched domain in turn: type or length, character set and collation,
// blob subtype and segment size, check, default and nullability. The server version decides for
// each whether DDL, a system-table update or a note is written.
void TDBComparer::alterDomain(TDmnData* md, TDmnData* td) {
    const TFldData& m = md->fld;
    const TFldData& t = td->fld;
    const QString name = md->quote(md->name);
    const QString alter = QStringLiteral("ALTER DOMAIN ") + name;
    // Each statement is logged with what it changes and added as an alter of this domain.
    auto stmt = [&](const QString& text, const QString& what) {
        log(QStringLiteral("Domain ") + md->name + what);
        add(text, out::Sql, out::Alter, out::Domain, md->name);
    };
    // Under fb3() a system-table change becomes a note. Older servers get UPDATE RDB$FIELDS for
    // this domain's row.
    auto sysUpdate = [&](const QString& set, const QString& what) {
        if (fb3())
            differenceComment(TDbObj::comment(QStringLiteral("Domain ") + md->name + what +
                                              QStringLiteral(" not supported")));
        else
            stmt(QStringLiteral("UPDATE RDB$FIELDS SET ") + set + Eol +
                     QStringLiteral("  WHERE RDB$FIELD_NAME=") + quoteString(md->name),
                 what);
    };
    // The types as declared, with their character sets: ALTER DOMAIN ... TYPE without one would give the
    // domain the database's default set.
    const QString mType = m.declaredType();
    const QString tType = t.declaredType();
    const int start = script().count();
    const bool oldServer = !newServer();
    // Same string type with a new length. Old servers, or a master shorter than the target with
    // AllowDataTypeConversion, get a system-table update. A shorter master under fb3() gets a
    // note, and anything else gets ALTER DOMAIN ... TYPE. Example: target VARCHAR(20) and master
    // VARCHAR(30) on a new server give ALTER DOMAIN ... TYPE VARCHAR(30).
    if (sameStringKind(m, t) && m.charLength != t.charLength) {
        const QString lengthSet =
            QStringLiteral("RDB$FIELD_LENGTH=%1, RDB$CHARACTER_LENGTH=%2").arg(m.length).arg(m.charLength);
        if (oldServer || (m.charLength < t.charLength && options().AllowDataTypeConversion))
            sysUpdate(lengthSet, QStringLiteral(": character length alter"));
        else if (m.charLength < t.charLength && fb3())
            differenceComment(QStringLiteral("String-length truncation not supported:") + Eol + alter +
                              QStringLiteral(" TYPE ") + mType);
        else
            stmt(alter + QStringLiteral(" TYPE ") + mType,
                 QStringLiteral(": DataType conversion ") + tType + QStringLiteral(" -> ") + mType);
    } else if (m.sqlType() != t.sqlType() || m.dimensions != t.dimensions) {
        // Another type or other bounds. Under fb3() a narrowing or a blob on either side gets a
        // note, and new servers get ALTER DOMAIN ... TYPE unless both sides are blobs.
        if (fb3() && (wideningTest(m, t) < 0 || m.isBlob() || t.isBlob()))
            differenceComment(QStringLiteral("DataType conversion not supported: ") + Eol + alter +
                              QStringLiteral(" TYPE ") + mType);
        else if (!oldServer && !(m.isBlob() && t.isBlob()))
            stmt(alter + QStringLiteral(" TYPE ") + mType,
                 QStringLiteral(": DataType conversion ") + tType + QStringLiteral(" -> ") + mType);
        else if (oldServer && !(m.isBlob() && t.isBlob())) {
            auto isDate = [](int type) { return type == FieldType::Date || type == FieldType::Time || type == FieldType::Timestamp; };
            auto isExact = [](const TFldData& f) { return f.subType != 0 || f.scale != 0; };
            if (isDate(m.type) && isDate(t.type) && m_target->dialect() == 3) {
                sysUpdate(QStringLiteral("RDB$FIELD_TYPE=%1").arg(m.type),
                          QStringLiteral(": Date/Time/TimeStamp conversion"));
            } else if (isExact(m) && isExact(t)) {
                if (m.scale != t.scale)
                    sysUpdate(QStringLiteral("RDB$FIELD_SCALE = %1").arg(m.scale),
                              QStringLiteral(": Scale conversion"));
                if (m.precision != t.precision)
                    sysUpdate(QStringLiteral("RDB$FIELD_PRECISION = %1").arg(m.precision),
                              QStringLiteral(": Precision conversion"));
            }
        }
    }
    // typeWritten tells the character set step whether a TYPE clause, which carries the set, has
    // already been written.
    const bool typeWritten = script().count() != start;
    if (options().FldCharsetCompare) {
        // Under fb3(), and with no type statement yet, a non-blob domain takes ALTER ... TYPE with
        // its set. Otherwise the set goes through sysUpdate, except under fb3() after a type
        // statement.
        if (m.charset != t.charset && fb3() && !typeWritten && !m.isBlob())
            stmt(alter + QStringLiteral(" TYPE ") + mType, QStringLiteral(": CharSet difference"));
        else if (m.charset != t.charset && !(fb3() && typeWritten))
            sysUpdate(QStringLiteral("RDB$CHARACTER_SET_NAME = ") + quoteString(m.charset),
                      QStringLiteral(": CharSet difference"));
        if (m.collation != t.collation)
            sysUpdate(QStringLiteral("RDB$COLLATION_NAME = ") + quoteString(m.collation),
                      QStringLiteral(": Collation difference"));
    }
    if (m.isBlob() && t.isBlob()) {
        if (m.subType != t.subType)
            sysUpdate(QStringLiteral("RDB$FIELD_SUB_TYPE = %1").arg(m.subType),
                      QStringLiteral(": Blob SUB_TYPE difference"));
        if (m.segmentSize != t.segmentSize)
            sysUpdate(QStringLiteral("RDB$SEGMENT_LENGTH = %1").arg(m.segmentSize),
                      QStringLiteral(": Blob SEGMENT SIZE difference"));
    }
    // InterBase copies a new check or default from a temporary domain declared with it.
    auto viaTempDomain = [&](const QString& clause, const QStringList& columns, const QString& what) {
        // The temporary domain's name is fixed, and it is dropped at the end of each use. The
        // listed RDB$FIELDS columns are copied from its row into this domain's row by subselects.
        stmt(QStringLiteral("CREATE DOMAIN IBC$TEMP AS ") + mType + clause, what);
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral("=(SELECT ") + c +
                        QStringLiteral(" FROM RDB$FIELDS WHERE RDB$FIELD_NAME='IBC$TEMP')");
        stmt(QStringLiteral("UPDATE RDB$FIELDS SET ") + sets.join(QStringLiteral(", ")) + Eol +
                 QStringLiteral("  WHERE RDB$FIELD_NAME=") + quoteString(md->name),
             what);
        stmt(QStringLiteral("DROP DOMAIN IBC$TEMP"), what);
    };
    // Checks go through the temporary domain on InterBase up to 6, and defaults only on the old
    // servers.
    const bool interBase6OrOlder = oldServer || m_version == TServerVersion::st_InterBase_6x;
    if (m.check != t.check) {
        if (interBase6OrOlder) {
            viaTempDomain(m.check.isEmpty() ? QString() : QStringLiteral(" CHECK ") + m.check,
                          {QStringLiteral("RDB$VALIDATION_SOURCE"), QStringLiteral("RDB$VALIDATION_BLR")},
                          QStringLiteral(": check expression alter"));
        } else {
            // The target's check is dropped before the master's is added, and either side may be
            // empty.
            if (!t.check.isEmpty())
                stmt(alter + QStringLiteral(" DROP CONSTRAINT"), QStringLiteral(": check expression alter"));
            if (!m.check.isEmpty())
                stmt(alter + QStringLiteral(" ADD CHECK ") + m.check,
                     QStringLiteral(": check expression alter"));
        }
    }
    if (m.defaultValue != t.defaultValue) {
        if (oldServer)
            viaTempDomain(m.defaultValue.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + m.defaultValue,
                          {QStringLiteral("RDB$DEFAULT_SOURCE"), QStringLiteral("RDB$DEFAULT_VALUE")},
                          QStringLiteral(": Default-value alter"));
        else
            stmt(m.defaultValue.isEmpty() ? alter + QStringLiteral(" DROP DEFAULT")
                                          : alter + QStringLiteral(" SET DEFAULT ") + m.defaultValue,
                 QStringLiteral(": Default-value alter"));
    }
    if (m.nullable != t.nullable) {
        // Under fb3() nullability changes by DDL. Other servers set Rdb$Null_Flag, NULL for
        // nullable and 1 for NOT NULL.
        if (fb3())
            stmt(alter + (m.nullable ? QStringLiteral(" DROP NOT NULL") : QStringLiteral(" SET NOT NULL")),
                 QStringLiteral(": Nullable difference"));
        else
            stmt(QStringLiteral("Update Rdb$Fields set Rdb$Null_Flag = ") +
                     (m.nullable ? QStringLiteral("NULL") : QStringLiteral("1")) + Eol +
                     QStringLiteral("where Rdb$Field_Name='") + md->name + QStringLiteral("'"),
                 QStringLiteral(": Nullable difference"));
    }
}

// ---- tables and columns ------------------------------------------------------------------------------

void TDBComparer::createColumns() {
    Group g(*this, QStringLiteral("Create table-fields..."));
    // Plain columns of every matched table come first and computed ones after, so a computed
    // expression can use a column added in the same run.
    for (bool computed : {false, true})
        for (auto& [k, o] : m_master->tables) {
            if (!o->counterpart)
                continue;
            for (auto& c : as<TTblData>(o.get())->columns)
                if (!c->present && c->isComputed() == computed)
                    c->createWithDependencies();
        }
}

void TDBComparer::alterTables() {
    Group g(*this, QStringLiteral("Alter Table..."));
    for (auto& [k, o] : m_master->tables) {
        auto* m = as<TTblData>(o.get());
        auto* t = as<TTblData>(m->counterpart);
        if (!t || !t->present)
            continue;
        if (m->temporary != t->temporary) {
            // The kind of a table cannot change: it is dropped and created again.
            t->counterpart = nullptr;
            // The target's counterpart is cleared only for the drop and set back after it. The
            // master and its columns are then marked not present before being created again, as
            // for any missing table.
            t->dropWithDependencies();
            t->counterpart = m;
            m->present = false;
            m->setColumnsPresent(false);
            m->createWithDependencies();
            continue;
        }
        if (m->externalFile != t->externalFile)
            differenceComment(QStringLiteral("External file conversion not supported: ") + m->quote(m->name) +
                              QStringLiteral(" (") + quoteString(t->externalFile) + QStringLiteral(" -> ") +
                              quoteString(m->externalFile) + QLatin1Char(')'));
        describeChanged(m, t);
        // Columns are altered and described only when they are matched and still present.
        for (auto& c : m->columns)
            if (c->counterpart && c->present) {
                alterColumn(m, c.get(), as<TFldData>(c->counterpart));
                describeChanged(c.get(), c->counterpart);
            }
    }
}

void TDBComparer::typeConversion(TTblData* table, TFldData* m, TFldData* t, bool systemTable) {
    // With systemTable the change goes through the system tables, or becomes a note under fb3().
    // Otherwise ALTER COLUMN ... TYPE is written, unless a blob, a shorter string or other array
    // bounds are involved, each of which gives a note.
    const QString target = typeDeclaration(*m);
    const QString alter = QStringLiteral("ALTER TABLE ") + table->quote(table->name) +
                          QStringLiteral(" ALTER COLUMN ") + m->quote(m->name) + QStringLiteral(" TYPE ") +
                          target;
    log(QStringLiteral("DataType conversion: ") + typeDeclaration(*t) + QStringLiteral(" -> ") + target +
        QStringLiteral(" /") + table->name + QLatin1Char('(') + m->name + QStringLiteral(")/"));
    const TFldData& me = effectiveType(*m);
    const TFldData& te = effectiveType(*t);
    if (systemTable) {
        if (fb3())
            // Firebird 3 keeps its system tables read-only: such a conversion is left to the user.
            differenceComment(QStringLiteral("DataType conversion not supported: ") + Eol + alter);
        else
            systemTableConversion(table, m, t);
        return;
    }
    if (me.isBlob() || te.isBlob()) {
        differenceComment(QStringLiteral("BLOB-datatype conversion not supported:") + Eol + alter);
        return;
    }
    if (me.isString() && te.isString() && me.charLength < te.charLength) {
        differenceComment(QStringLiteral("String-length truncation not supported:") + Eol + alter);
        return;
    }
    if (me.dimensions != te.dimensions) {
        differenceComment(QStringLiteral("Array conversion not supported:") + Eol + alter);
        return;
    }
    add(alter, out::Sql, out::Alter, out::Column, m->name, table->name);
}

QString TDBComparer::fieldWhere(const TTblData* table, const TFldData* column) {
    return QStringLiteral("WHERE RDB$FIELD_NAME=") + quoteString(column->name) +
           QStringLiteral(" AND RDB$RELATION_NAME=") + quoteString(table->name);
}

void TDBComparer::systemTableConversion(TTblData* table, TFldData* m, TFldData* t) {
    // Servers before Firebird 3 let the type of a column change in the system tables.
    const QString names = fieldWhere(table, m);
    // where selects the column's field source row in RDB$FIELDS through the column's
    // RDB$RELATION_FIELDS row.
    const QString where =
        QStringLiteral(" WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS ") + names +
        ")";
    auto stmt = [&](const QString& text) {
        add(text, out::Sql, out::Alter, out::Column, m->name, table->name);
    };
    // Domain to plain type: a temporary column IBCTEMP with the master's type is added, its field
    // source is handed to the column, and the temporary column is dropped.
    if (m->domain.isEmpty() && !t->domain.isEmpty()) {
        log(QStringLiteral("Domain > SimpleType conversion"));
        TFldData temp(QStringLiteral("IBCTEMP"), TFldData::Role::Column);
        temp.owner = m->owner;
        temp.type = m->type;
        temp.length = m->length;
        temp.charLength = m->charLength;
        temp.precision = m->precision;
        temp.scale = m->scale;
        temp.subType = m->subType;
        temp.segmentSize = m->segmentSize;
        temp.dimensions = m->dimensions;
        const QString tbl = table->quote(table->name);
        stmt(QStringLiteral("Alter Table ") + tbl + QStringLiteral(" ADD ") + temp.columnText());
        stmt(QStringLiteral("Update Rdb$Relation_Fields Set Rdb$Field_Source=(SELECT RDB$FIELD_SOURCE FROM "
                            "RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME='IBCTEMP' AND RDB$RELATION_NAME='") +
             quoteString(table->name).mid(1) + QStringLiteral(") ") + names);
        stmt(QStringLiteral("Alter Table ") + tbl + QStringLiteral(" DROP IBCTEMP"));
        return;
    }
    // Plain type to domain: the column's field source is pointed at the master's domain, and no
    // type data is copied.
    if (!m->domain.isEmpty() && t->domain.isEmpty()) {
        log(QStringLiteral("SimpleType > Domain conversion"));
        stmt(QStringLiteral("Update rdb$Relation_Fields set Rdb$Field_Source = '") + m->domain +
             QStringLiteral("'") + Eol + names);
        return;
    }
    // Domain to another domain: the field source is repointed in the same way.
    if (!m->domain.isEmpty()) {
        stmt(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_SOURCE='") + m->domain +
             QStringLiteral("' ") + names);
        return;
    }
    auto isDate = [](int type) { return type == FieldType::Date || type == FieldType::Time || type == FieldType::Timestamp; };
    auto isExact = [](const TFldData& f) { return f.subType != 0 || f.scale != 0; };
    const int mt = m->type;
    const int tt = t->type;
    // Between the two float kinds, or from a date kind to a float kind, the field's type and
    // length are written directly into RDB$FIELDS.
    if ((mt == FieldType::Double && (tt == FieldType::Float || isDate(tt))) || (mt == FieldType::Float && (tt == FieldType::Double || isDate(tt)))) {
        stmt((mt == FieldType::Double ? QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=8, RDB$FIELD_TYPE=27")
                       : QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=4, RDB$FIELD_TYPE=10")) +
             where);
    } else if (tt == FieldType::SmallInt && mt == FieldType::Integer && !isExact(*m)) {
        stmt(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=4, RDB$FIELD_TYPE=8") + where);
    } else if (tt == FieldType::Integer && mt == FieldType::SmallInt && !isExact(*m)) {
        stmt(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=2, RDB$FIELD_TYPE=7") + where);
    } else if ((mt == FieldType::VarChar || mt == FieldType::Char) && m->length > 0 && (tt == FieldType::Integer || tt == FieldType::VarChar || tt == FieldType::Char)) {
        log(QStringLiteral("DataType conversion: ...to %1(%2) /")
                .arg(mt == FieldType::VarChar ? QStringLiteral("VARCHAR") : QStringLiteral("CHAR"))
                .arg(m->charLength));
        stmt(QStringLiteral(
                 "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=%1,RDB$CHARACTER_LENGTH=%2, RDB$FIELD_TYPE=%3")
                 .arg(m->length)
                 .arg(m->charLength)
                 .arg(mt) +
             where);
    } else if (isDate(mt) && (tt == FieldType::Float || tt == FieldType::Double || tt == FieldType::Quad || isDate(tt)) && m_target->dialect() == 3) {
        log(QStringLiteral("DataType conversion: DATE/TIME/TIMESTAMP /"));
        stmt(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_TYPE = %1").arg(mt) + where);
    } else if (isExact(*m) && isExact(*t)) {
        if (m->scale != t->scale)
            stmt(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = %1").arg(m->scale) + where);
        if (m->precision != t->precision)
            stmt(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = %1").arg(m->precision) + where);
    } else if (m->dimensions != t->dimensions) {
        // Only arrays with the same number of dimensions are converted, one bounds update for each
        // dimension that differs.
        if (m->dimensions.size() != t->dimensions.size()) {
            differenceComment(QStringLiteral("Array conversion - not supported: ") + m->name);
        } else {
            for (size_t i = 0; i < m->dimensions.size(); ++i)
                if (m->dimensions[i] != t->dimensions[i])
                    stmt(QStringLiteral(
                             "update rdb$field_dimensions set rdb$lower_bound = %1, rdb$upper_bound = %2 "
                             "where rdb$dimension = %3 and rdb$field_name=(SELECT RDB$FIELD_SOURCE FROM "
                             "RDB$RELATION_FIELDS ")
                             .arg(m->dimensions[i].first)
                             .arg(m->dimensions[i].second)
                             .arg(i) +
                         names + QStringLiteral(")"));
        }
    }
}

// Writes each difference of a matched column in turn: computedness, identity, type, character set
// or collation, blob subtype, nullability, default, and plain type to domain. typeHandled stops
// the blob note from repeating a type step already taken.
void TDBComparer::alterColumn(TTblData* table, TFldData* m, TFldData* t) {
    const QString alter = QStringLiteral("ALTER TABLE ") + table->quote(table->name) +
                          QStringLiteral(" ALTER COLUMN ") + m->quote(m->name);
    auto columnStmt = [&](const QString& text) {
        add(text, out::Sql, out::Alter, out::Column, m->name, table->name);
    };
    const bool allow = options().AllowDataTypeConversion;
    bool typeHandled = false;
    if (m->isComputed() != t->isComputed()) {
        // A column cannot become computed or stop being so: it is dropped and added again.
        t->dropWithDependencies();
        m->present = false;
        m->createWithDependencies();
        return;
    }
    if (m->identity != t->identity)
        // Firebird 3 cannot turn a column with data into an identity column or back; dropping and
        // adding it again would lose its values.
        differenceComment(QStringLiteral("Identity conversion not supported:") + Eol +
                          table->quote(table->name) + QLatin1Char('.') + m->quote(m->name) +
                          QLatin1Char(' ') + m->typeText());
    else if (m->identity && m->identityStart != t->identityStart)
        // RESTART WITH would set the current value and leave the declared start as it is.
        differenceComment(QStringLiteral("Identity START WITH conversion not supported (%1 -> %2):")
                              .arg(t->identityStart)
                              .arg(m->identityStart) +
                          Eol + table->quote(table->name) + QLatin1Char('.') + m->quote(m->name) +
                          QLatin1Char(' ') + m->typeText());
    const QString notSupported = QStringLiteral("DataType conversion not supported: ") + Eol + alter +
                                 QStringLiteral(" TYPE ") + typeDeclaration(*m);
    // A plain, non-computed column whose declared type differs without the character set is
    // checked against wideningTest.
    if (!m->isComputed() && m->domain.isEmpty() && typeDeclaration(*m, false) != typeDeclaration(*t, false)) {
        typeHandled = true;
        const int w = wideningTest(*m, *t);
        auto isFloat = [](const TFldData& f) { return f.type == FieldType::Float || f.type == FieldType::Double || f.type == FieldType::Quad; };
        const TFldData& te = effectiveType(*t);
        // Old servers convert only when widening or when conversion is allowed, and always through
        // the system tables.
        if (!newServer()) {
            if (allow || w >= 0)
                typeConversion(table, m, t, true);
            else
                differenceComment(notSupported);
        } else if ((isFloat(*m) && te.type == FieldType::Timestamp) || (isFloat(te) && m->type == FieldType::Timestamp)) {
            typeConversion(table, m, t, true);
        } else if (allow) {
            // With conversion allowed, a narrowing goes through the system tables and anything
            // else through ALTER COLUMN.
            typeConversion(table, m, t, w < 0);
        } else if (w >= 0) {
            typeConversion(table, m, t, false);
        } else {
            // A narrower type may not hold the values the column has.
            differenceComment(notSupported);
        }
    } else if (!m->domain.isEmpty() && !t->domain.isEmpty() && m->domain != t->domain) {
        typeHandled = true;
        log(QStringLiteral("DataType conversion: replace DOMAIN /") + table->name + QLatin1Char('(') +
            m->name + QStringLiteral(")/"));
        // Domain to another domain goes through the system tables on old servers, and on new
        // servers before fb3() when conversion is allowed.
        typeConversion(table, m, t, !newServer() || (allow && !fb3()));
    } else if (m->computed != t->computed) {
        typeHandled = true;
        log(QStringLiteral("Alter Field (Computed)..."));
        columnStmt(alter + QStringLiteral(" COMPUTED BY ") + m->computed);
    } else if (sameStringKind(effectiveType(*m), effectiveType(*t)) &&
               effectiveType(*m).charLength != effectiveType(*t).charLength && !m->isComputed() &&
               m->domain.isEmpty() == t->domain.isEmpty() && m->domain.isEmpty()) {
        typeHandled = true;
        log(QStringLiteral("Alter Field (Length): from %1 to %2...").arg(t->charLength).arg(m->charLength));
        typeConversion(table, m, t, !newServer());
    }
    // Firebird 3 keeps a column's character set through ALTER COLUMN ... TYPE and has no DDL for its
    // collation: both are left to the user.
    if (options().FldCharsetCompare && (m->isString() || m->isBlob()) && !m->isComputed() &&
        m->domain.isEmpty() && t->domain.isEmpty() && m->charset != t->charset) {
        log(QStringLiteral("DataType conversion: Charset difference /") + table->name + QLatin1Char('(') +
            m->name + QStringLiteral(")/"));
        differenceComment(
            QStringLiteral("Charset conversion not supported (%1 -> %2):").arg(t->charset, m->charset) + Eol +
            alter + QStringLiteral(" TYPE ") + m->sqlType() + QStringLiteral(" CHARACTER SET ") + m->charset);
    } else if (options().FldCharsetCompare && m->isString() && !m->isComputed() &&
               // A column typed by a domain differs only in a collation of its own; the domain's is the
               // domain's difference.
               (m->domain.isEmpty() ? m->collation != t->collation
                                    : m->collateClause() != t->collateClause())) {
        differenceComment(QStringLiteral("Collation conversion not supported (%1 -> %2):")
                              .arg(t->collation.isEmpty() ? t->charset : t->collation,
                                   m->collation.isEmpty() ? m->charset : m->collation) +
                          Eol + alter + QStringLiteral(" TYPE ") + m->declaredType() +
                          (m->collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + m->collation));
    }
    // A blob subtype or segment change on plain columns gets a note, unless a type step was
    // already taken.
    if (m->isBlob() && t->isBlob() && m->domain.isEmpty() && t->domain.isEmpty() &&
        (m->subType != t->subType || m->segmentSize != t->segmentSize) && !typeHandled)
        differenceComment(QStringLiteral("BLOB-datatype conversion not supported:") + Eol + alter +
                          QStringLiteral(" TYPE ") + m->sqlType());
    if (m->nullable != t->nullable && !m->isComputed()) {
        log(QStringLiteral("Alter Field (Null / Not Null)..."));
        // DDL is used for nullability only under fb3() and on Firebird 2. Other servers set
        // RDB$NULL_FLAG, NULL for nullable and 1 for NOT NULL.
        if (newServer() && (fb3() || m_version == TServerVersion::st_FireBird_2x))
            columnStmt(alter +
                       (m->nullable ? QStringLiteral(" DROP NOT NULL") : QStringLiteral(" SET NOT NULL")));
        else
            columnStmt(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = ") +
                       (m->nullable ? QStringLiteral("NULL") : QStringLiteral("1")) + QLatin1Char(' ') +
                       fieldWhere(table, m));
    }
    if (m->defaultValue != t->defaultValue && !m->isComputed()) {
        log(QStringLiteral("DataType conversion: DEFAULT difference /") + table->name + QLatin1Char('(') +
            m->name + QStringLiteral(")/"));
        const QString names = fieldWhere(table, m);
        // Under fb3() and on Firebird 2 defaults change by DDL. Older servers copy the default
        // from a temporary domain IBCXXX and then drop it.
        if (fb3() || m_version == TServerVersion::st_FireBird_2x) {
            columnStmt(m->defaultValue.isEmpty() ? alter + QStringLiteral(" DROP DEFAULT")
                                                 : alter + QStringLiteral(" SET DEFAULT ") + m->defaultValue);
        } else {
            // Older servers take the default from a temporary domain declared with it.
            columnStmt(
                QStringLiteral("CREATE DOMAIN IBCXXX AS ") + effectiveType(*m).sqlType() +
                (m->defaultValue.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + m->defaultValue));
            columnStmt(
                QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=(SELECT RDB$DEFAULT_SOURCE "
                               "FROM RDB$FIELDS WHERE RDB$FIELD_NAME='IBCXXX'), RDB$DEFAULT_VALUE=(SELECT "
                               "RDB$DEFAULT_VALUE FROM RDB$FIELDS WHERE RDB$FIELD_NAME='IBCXXX') ") +
                names);
            columnStmt(QStringLiteral("DROP DOMAIN IBCXXX"));
            // Without a domain, any default left on the column's own RDB$FIELDS row is cleared as
            // well.
            if (m->domain.isEmpty())
                columnStmt(QStringLiteral(
                               "UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL, RDB$DEFAULT_SOURCE = NULL "
                               "WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS ") +
                           names + QStringLiteral(")"));
        }
    }
    // Plain type to a domain known in the master: a narrowing without AllowDataTypeConversion gets
    // a note.
    if (!m->domain.isEmpty() && t->domain.isEmpty() && m_master->find(DbKind::Domain, m->domain)) {
        const int w = wideningTest(*m, *t);
        log(QStringLiteral("SimpleType > Domain conversion"));
        if (w < 0 && !allow)
            differenceComment(QStringLiteral("DataType conversion not supported: ") + Eol + alter +
                              QStringLiteral(" TYPE ") + typeDeclaration(*m));
        else
            typeConversion(table, m, t, (w < 0 && !fb3()) || !newServer());
    }
}

void TDBComparer::dropColumnsAndTables() {
    {
        Group g(*this, QStringLiteral("Drop table-fields..."));
        // Columns missing from the master are dropped from matched tables first, and then whole
        // target tables without a counterpart.
        for (auto& [k, o] : m_target->tables) {
            if (!o->counterpart || !o->present)
                continue;
            for (auto& c : as<TTblData>(o.get())->columns)
                if (!c->counterpart && c->present)
                    c->dropWithDependencies();
        }
    }
    dropMissing(m_target->tables, QStringLiteral("Drop tables..."));
}

// ---- views, indexes, exceptions, constraints ---------------------------------------------------------

void TDBComparer::alterViews() {
    Group g(*this, QStringLiteral("Alter View (Drop, Create)..."));
    for (auto& [k, o] : m_master->views) {
        TDbObj* t = o->counterpart;
        if (!t)
            continue;
        if (!o->present) {
            // Dropped on the way because a view it stands on changed.
            o->createWithDependencies();
        } else if (t->createText() != o->createText()) {
            log(QStringLiteral("Drop altered view: ") + t->name);
            // What this script created on the view so far goes too, and comes back with it later.
            o->handleDependentsBeforeDrop();
            t->dropWithDependencies();
            log(QStringLiteral("Create altered view: ") + o->name);
            o->createWithDependencies();
        } else {
            describeChanged(o.get(), t);
            auto* mv = as<TViwData>(o.get());
            // An unchanged view still gets description statements for itself and its columns.
            for (auto& c : mv->columns)
                describeChanged(c.get(), c->counterpart);
        }
    }
}

void TDBComparer::indexes() {
    // Missing indexes get their own group, which closes when createMissing returns, so each banner
    // covers only its own statements.
    createMissing(m_master->indexes, QStringLiteral("Create index..."));
    Group g(*this, QStringLiteral("Alter index (Drop, Create)..."));
    for (auto& [k, o] : m_master->indexes) {
        auto* m = as<TIdxData>(o.get());
        auto* t = as<TIdxData>(m->counterpart);
        if (!t || !t->present)
            continue;
        // A changed definition drops the index and creates it again. When only its activity
        // differs, the master's activationText is written.
        if (m->createText() != t->createText()) {
            t->dropWithDependencies();
            m->createWithDependencies();
        } else if (m->active != t->active) {
            add(m->activationText(m->active), out::Sql, out::Alter, out::Index, m->name);
        }
        describeChanged(m, t);
    }
}

void TDBComparer::exceptions() {
    createMissing(m_master->exceptions, QStringLiteral("Create Exception..."));
    Group g(*this, QStringLiteral("Alter Exception..."));
    for (auto& [k, o] : m_master->exceptions) {
        TDbObj* t = o->counterpart;
        if (!t)
            continue;
        // A changed exception gets the master's alterText, with no drop.
        if (o->createText() != t->createText())
            add(o->alterText(), out::Sql, out::Alter, out::Exception, o->name);
        describeChanged(o.get(), t);
    }
}

void TDBComparer::createConstraints() {
    const std::pair<int, const char*> Kinds[] = {{TCtrData::PrimaryKey, "Create Primary Key..."},
                                                 {TCtrData::Unique, "Create Unique..."},
                                                 {TCtrData::ForeignKey, "Create Foreign Key..."},
                                                 {TCtrData::Check, "Create Check..."}};
    // Constraints are created in the order primary key, unique, foreign key, check, each kind
    // under its own banner.
    for (const auto& [type, banner] : Kinds) {
        Group g(*this, QString::fromLatin1(banner));
        for (auto& [k, o] : m_master->constraints)
            if (as<TCtrData>(o.get())->ctype == type && !o->present)
                o->createWithDependencies();
    }
}

// ---- packages, procedures, functions and triggers ----------------------------------------------------

void TDBComparer::packages() {
    createMissing(m_master->packages, QStringLiteral("Create Package..."));
    Group g(*this, QStringLiteral("Alter Package..."));
    for (auto& [k, o] : m_master->packages) {
        auto* m = as<TPkgData>(o.get());
        auto* t = as<TPkgData>(m->counterpart);
        if (!t || !t->present)
            continue;
        // A header change is written once per package, and headerAltered marks one already
        // altered.
        const bool headerChanged = m->source != t->source;
        if (headerChanged && !t->headerAltered) {
            // What calls the package is emptied (views using it dropped) and restored with the master's
            // text further on; the new header leaves the body invalid, so the body is written again.
            log(QStringLiteral("Alter package header: ") + m->name);
            t->handleDependentsBeforeDrop();
            add(m->alterText(), out::ProcedureBody, out::Alter, out::Package, m->name);
        }
        // The body is recreated when the master has one and the header changed, the body was
        // dropped, or the bodies differ. When only the target has a body, it is dropped.
        if (!m->body.isEmpty() && (headerChanged || t->bodyDropped || m->body != t->body)) {
            ensureUsed(m);
            log(QStringLiteral("Recreate package body: ") + m->name);
            add(m->bodyText(QStringLiteral("RECREATE")), out::ProcedureBody, out::RestoreBody, out::Package,
                m->name);
            t->bodyReplaced = true;
        } else if (m->body.isEmpty() && !t->body.isEmpty() && !t->bodyDropped) {
            add(t->dropBodyText(), out::Sql, out::Drop, out::Package, t->name);
        }
        describeChanged(m, t);
    }
}

void TDBComparer::restoreFunctions() {
    Group g(*this, QStringLiteral("Restore function bodies..."));
    for (auto& [k, o] : m_master->functions) {
        auto* m = dynamic_cast<TPsqlFncData*>(o.get());
        if (!m || !m->present)
            continue;
        auto* t = dynamic_cast<TPsqlFncData*>(m->counterpart);
        // A function is written when it was emptied, or when the target's last known body or
        // deterministic flag differs from the master's.
        if (!m->emptied && !(t && (t->readSource != m->source || t->deterministic != m->deterministic)))
            continue;
        ensureUsed(m);
        log(QStringLiteral("Restore function body: ") + m->name);
        add(m->alterText(), out::ProcedureBody, out::RestoreBody, out::Procedure, m->name);
        // Both sides take the new state, so the second call in Compare skips this function.
        m->emptied = false;
        if (t) {
            t->emptied = false;
            t->readSource = m->source;
            t->deterministic = m->deterministic;
            t->bodyReplaced = true;
        }
    }
}

void TDBComparer::procedures() {
    {
        Group g(*this, QStringLiteral("Alter Procedure..."));
        for (auto& [k, o] : m_master->procedures) {
            auto* m = as<TPrcData>(o.get());
            auto* t = as<TPrcData>(m->counterpart);
            // Only matched, present procedures whose parameter list changed and whose head is not
            // yet altered qualify. headAltered makes the second call in Compare skip them.
            if (!t || !t->present || t->headAltered || m->parameterList() == t->parameterList())
                continue;
            // The head changes: what calls the procedure is emptied first, then the new head goes in.
            for (auto& d : t->usedBy) {
                if (!d.obj || !d.obj->present)
                    continue;
                if (d.obj->kind == DbKind::Procedure) {
                    log(QStringLiteral("Empty: ") + d.obj->name);
                    as<TPrcData>(d.obj)->addEmptyBody();
                } else if (d.obj->kind == DbKind::Trigger) {
                    as<TTrgData>(d.obj)->addEmptyBody(out::EmptyBody);
                } else if (auto* f = dynamic_cast<TPsqlFncData*>(d.obj)) {
                    f->addEmptyBody();
                } else if (d.obj->kind == DbKind::Package) {
                    as<TPkgData>(d.obj)->addDropBody();
                } else if (d.obj->kind == DbKind::View) {
                    d.obj->dropWithDependencies();
                }
            }
            log(QStringLiteral("Alter empty procedure ") + m->name + QStringLiteral(" with new param-list"));
            // The master's head is written with an empty body. emptied on both sides tells the
            // restore pass below to write the real body.
            add(m->emptyText(QStringLiteral("ALTER PROCEDURE")), out::ProcedureBody, out::Alter,
                out::Procedure, m->name);
            m->emptied = true;
            t->emptied = true;
            t->headAltered = true;
            describeChanged(m, t);
        }
    }
    Group g(*this, QStringLiteral("Restore procedure bodies..."));
    // Bodies are restored in dependency order: a procedure after those it calls.
    std::set<TDbObj*> done;
    // done stops revisits and ends cycles of procedures calling one another, since a procedure
    // already entered returns at once.
    std::function<void(TPrcData*)> restore = [&](TPrcData* m) {
        if (!done.insert(m).second)
            return;
        for (const auto& d : m->dependsOn)
            if (d.obj && d.obj->kind == DbKind::Procedure)
                restore(as<TPrcData>(d.obj));
        auto* t = as<TPrcData>(m->counterpart);
        // Absent procedures are still visited so their callees are restored, but nothing is
        // written for them.
        if (!m->present)
            return;
        // readSource holds the body the target had or was last given, so a body already restored
        // is not written again.
        if (m->emptied || (t && t->readSource != m->source)) {
            ensureUsed(m);
            log(QStringLiteral("Restore procedure body: ") + m->name);
            add(m->alterText(), out::ProcedureBody, out::RestoreBody, out::Procedure, m->name);
            m->emptied = false;
            if (t) {
                t->emptied = false;
                t->readSource = m->source;
                t->bodyReplaced = true;
            }
        }
        if (t && has(TCompareObject::coDescription)) {
            describeChanged(m, t);
            for (auto* list : {&m->inputs, &m->outputs})
                for (auto& p : *list)
                    if (TFldData* tp = t->parameter(p->name); tp && tp->description != p->description) {
                        p->addDescriptionStatement();
                        tp->description = p->description;
                    }
            t->description = m->description;
        }
    };
    for (auto& [k, o] : m_master->procedures)
        restore(as<TPrcData>(o.get()));
}

void TDBComparer::alterTriggers(const QString& banner, const Filter& only) {
    Group g(*this, banner);
    for (auto& [k, o] : m_master->triggers) {
        auto* m = as<TTrgData>(o.get());
        auto* t = as<TTrgData>(m->counterpart);
        // Every caller passes a filter, and it is called without a null check.
        if (!t || !m->present || !only(*this, m))
            continue;
        // A trigger moved to another table or given another type is dropped and created. A body or
        // position change, or emptying on either side, writes the master's alterText.
        if (m->table != t->table || m->type != t->type) {
            t->dropWithDependencies();
            m->createWithDependencies();
        } else if (m->emptied || t->emptied || m->source != t->readSource || m->position != t->position) {
            ensureUsed(m);
            add(m->alterText(), out::TriggerBody, out::Alter, out::Trigger, m->name);
            m->emptied = t->emptied = false;
            t->bodyReplaced = true;
        } else if (m->active != t->active && !t->setAside) {
            add(QStringLiteral("ALTER TRIGGER ") + m->quote(m->name) +
                    (m->active ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE")),
                out::Sql, out::Alter, out::Trigger, m->name);
        }
        describeChanged(m, t);
    }
}

// ---- generators, positions, roles, grants ------------------------------------------------------------

void TDBComparer::generators() {
    {
        Group g(*this, QStringLiteral("Alter generator..."));
        for (auto& [k, o] : m_master->generators) {
            auto* m = as<TGnrData>(o.get());
            auto* t = as<TGnrData>(m->counterpart);
            // Increment changes need coSequenceIncrement. The target's increment is updated so the
            // change is written only once.
            if (t && m->present && m->increment != t->increment && has(TCompareObject::coSequenceIncrement)) {
                add(QStringLiteral("ALTER SEQUENCE ") + m->quote(m->name) + QStringLiteral(" INCREMENT BY ") +
                        QString::number(m->increment),
                    out::Sql, out::Alter, out::Generator, m->name);
                t->increment = m->increment;
            }
            if (t && m->present && m->startValue != t->startValue && fb3() &&
                has(TCompareObject::coSequenceIncrement))
                // Firebird 3 sets the start only when it creates the sequence; RESTART WITH sets its value.
                differenceComment(QStringLiteral("Sequence START WITH conversion not supported (%1 -> %2): ")
                                      .arg(t->startValue)
                                      .arg(m->startValue) +
                                  m->quote(m->name));
            describeChanged(m, t);
        }
    }
    // Generators missing from the master are dropped after the alters.
    dropMissing(m_target->generators, QStringLiteral("Drop generator..."));
}

void TDBComparer::positions() {
    Group g(*this, QStringLiteral("Alter field positions..."));
    for (auto& [k, o] : m_master->tables) {
        auto* m = as<TTblData>(o.get());
        if (!m->present)
            continue;
        // The order the columns have once the script ran: those kept, then those added.
        QStringList order;
        if (auto* t = as<TTblData>(m->counterpart); t && t->present)
            for (auto& c : t->columns)
                if (c->present && c->counterpart)
                    order << c->name;
        for (bool computed : {false, true})
            for (auto& c : m->columns)
                if (c->isComputed() == computed && !order.contains(c->name))
                    order << c->name;
        // order follows the column order as statements are written. Example: target A, B and
        // master B, A, C give order A, B, C. B moves to index 0, giving B, A, C, after which A and
        // C are in place, so one statement is written.
        for (int i = 0; i < int(m->columns.size()); ++i) {
            const QString& want = m->columns[size_t(i)]->name;
            if (order.value(i) == want)
                continue;
            order.removeAll(want);
            order.insert(i, want);
            // New servers get POSITION numbered from 1, and the system-table update writes the
            // index numbered from 0.
            if (newServer())
                add(QStringLiteral("ALTER TABLE ") + m->quote(m->name) + QStringLiteral(" ALTER COLUMN ") +
                        m->quote(want) + QStringLiteral(" POSITION %1").arg(i + 1),
                    out::Sql, out::Alter, out::Column, want, m->name);
            else
                add(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = %1").arg(i) + Eol +
                        QStringLiteral(" WHERE RDB$RELATION_NAME = ") + quoteString(m->name) +
                        QStringLiteral(" AND RDB$FIELD_NAME = ") + quoteString(want),
                    out::Sql, out::Alter, out::Column, want, m->name);
        }
    }
}

void TDBComparer::roles() {
    createMissing(m_master->roles, QStringLiteral("Create Role"));
    Group g(*this, QStringLiteral("Alter Role"));
    for (auto& [k, o] : m_master->roles)
        describeChanged(o.get(), o->counterpart);
}

void TDBComparer::grants() {
    {
        Group g(*this, QStringLiteral("Revoke Grant"));
        for (auto& [k, o] : m_target->grants) {
            // Present grants missing from the master, or with another text, are revoked, with the
            // old text kept as a comment.
            if (!o->present || (o->counterpart && o->counterpart->createText() == o->createText()))
                continue;
            comment(QStringLiteral("/* DROP: -- ") + o->createText() + QStringLiteral(" */"));
            add(o->dropText(), out::Sql, out::Drop);
            o->setPresent(false);
        }
    }
    Group g(*this, QStringLiteral("Create(Add) Crant"));
    for (auto& [k, o] : m_master->grants)
        if (!o->present) {
            o->createPrerequisites();
            add(o->createText(), out::Sql, out::Create);
            o->setPresent(true);
        }
}

} // namespace qm::comparer
