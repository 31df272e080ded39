/*
 * Builds the SQL text that a comparison script writes for each kind of database object (domains,
 * tables, views, procedures, triggers, indexes, constraints, generators, exceptions, external and
 * PSQL functions, packages, roles and grants) and decides how some of them get created when what
 * they use may not exist yet. Each concrete kind supplies its CREATE and DROP text, an ALTER text
 * where it has one, and a script kind from out. The createWithDependencies overrides add
 * statements through addCreateStatement and set present, so that objects handled later see them as
 * existing. Routines whose bodies may call objects not yet made are written with stub bodies and
 * flagged emptied, on the object and on its counterpart, so that no second stub is written. Tables
 * are created without their computed columns, which afterCreate adds once what they use is
 * present.
 */
#include "comparer/TDbKinds.h"

#include "comparer/ScriptOut.h"
#include "comparer/TObjs.h"
#include "core/DdlTriggerEvents.h"

namespace qm::comparer {

namespace {

// Every multi-line statement built here breaks its lines with CR LF.
const QString Eol = QStringLiteral("\r\n");

// Creates what a parameter's type names when the script has not made it yet: its domain, or the table
// and column of TYPE OF COLUMN.
void createTypeSource(const TObjs& objs, const TFldData& p) {
    // A TYPE OF COLUMN reference takes precedence: the domain is looked at only when no relation
    // is named.
    if (!p.typeOfRelation.isEmpty()) {
        // The relation is looked up as a table first and then as a view. If neither exists,
        // nothing is created and no error is raised.
        TDbObj* r = objs.find(DbKind::Table, p.typeOfRelation);
        if (!r)
            r = objs.find(DbKind::View, p.typeOfRelation);
        if (!r)
            return;
        // The relation must exist before one of its columns can be created, so the relation is
        // created first.
        if (!r->present)
            r->createWithDependencies();
        if (TFldData* c = static_cast<TRelation*>(r)->column(p.typeOfColumn); c && !c->present)
            c->createWithDependencies();
    } else if (!p.domain.isEmpty()) {
        if (TDbObj* d = objs.find(DbKind::Domain, p.domain); d && !d->present)
            d->createWithDependencies();
    }
}

// Quotes each name through the object's own quote rules and joins them with ", ". For example, {A,
// B} gives the quoted A, then ", ", then the quoted B. An empty list gives an empty string.
QString quotedList(const TDbObj& obj, const QStringList& names) {
    QStringList quoted;
    for (const auto& n : names)
        quoted << obj.quote(n);
    return quoted.join(QStringLiteral(", "));
}

} // namespace

// ---- domains ---------------------------------------------------------------------------------------

QString TDmnData::createText() const {
    return QStringLiteral("CREATE DOMAIN ") + quote(name) + QStringLiteral(" AS ") + fld.typeText(false);
}

QString TDmnData::dropText() const {
    return QStringLiteral("DROP DOMAIN ") + quote(name);
}

int TDmnData::scriptKind() const {
    return out::Domain;
}

// ---- tables and views ------------------------------------------------------------------------------

TFldData* TRelation::column(const QString& columnName) const {
    for (const auto& c : columns)
        if (c->name == columnName)
            return c.get();
    return nullptr;
}

// Links the column to this relation and to the same owner before handing it to the vector. The
// returned raw pointer stays valid when the vector grows, because only the unique_ptr moves, not
// the column it owns.
TFldData* TRelation::addColumn(std::unique_ptr<TFldData> col) {
    col->ownerName = name;
    col->ownerObj = this;
    col->owner = owner;
    columns.push_back(std::move(col));
    return columns.back().get();
}

void TRelation::setColumnsPresent(bool value) {
    for (auto& c : columns)
        c->setPresent(value);
}

// With temporary set to DeleteRows or PreserveRows, the statement starts CREATE GLOBAL TEMPORARY
// TABLE and ends with the matching ON COMMIT clause. An EXTERNAL FILE clause comes between the
// name and the column list.
QString TTblData::createText() const {
    QString text = QStringLiteral("CREATE ") +
                   (temporary != Temporary::No ? QStringLiteral("GLOBAL TEMPORARY ") : QString()) +
                   QStringLiteral("TABLE ") + quote(name);
    if (!externalFile.isEmpty())
        text += Eol + QStringLiteral("EXTERNAL FILE ") + quoteString(externalFile) + Eol;
    QStringList cols;
    // While withoutComputed is set, computed columns are left out. They are added later by
    // addComputedColumns.
    for (const auto& c : columns)
        if (!(withoutComputed && c->isComputed()))
            cols << QStringLiteral("    ") + c->columnText();
    // Each column goes on its own line, indented four spaces, with a comma and a line break
    // between columns.
    text += QStringLiteral(" (") + Eol + cols.join(QStringLiteral(",") + Eol) + QStringLiteral(")");
    if (temporary == Temporary::DeleteRows)
        text += Eol + QStringLiteral(" ON COMMIT DELETE ROWS");
    else if (temporary == Temporary::PreserveRows)
        text += Eol + QStringLiteral(" ON COMMIT PRESERVE ROWS");
    return text;
}

QString TTblData::dropText() const {
    return QStringLiteral("DROP TABLE ") + quote(name);
}

int TTblData::scriptKind() const {
    return out::Table;
}

// Only the plain columns' prerequisites are made here, through the base class directly and not
// through any override on the column. A computed column's prerequisites are left to the time it is
// added.
void TTblData::createPrerequisites() {
    // The table is created without its computed columns: those come after, once what they use exists.
    withoutComputed = true;
    for (auto& c : columns)
        if (!c->isComputed())
            c->TDbObj::createPrerequisites();
    TDbObj::createPrerequisites();
}

// After the table is created, its plain columns count as present and the table no longer counts as
// trimmed. That lets addComputedColumns see which columns are still missing.
void TTblData::afterCreate() {
    if (withoutComputed) {
        for (auto& c : columns)
            if (!c->isComputed())
                c->setPresent(true);
        withoutComputed = false;
    }
    addComputedColumns();
}

void TTblData::addComputedColumns() {
    for (auto& c : columns) {
        if (!c->isComputed() || c->present)
            continue;
        bool ready = true;
        // A computed column waits while any object it depends on is missing. A dependency on the
        // table itself does not hold it back, because the table exists by now.
        for (const auto& d : c->dependsOn)
            if (d.obj && !d.obj->present && d.obj != this)
                ready = false;
        // A column that is not ready stays absent. It is picked up again only when
        // addComputedColumns runs once more.
        if (ready)
            c->createWithDependencies();
    }
}

QString TViwData::createText() const {
    // The list of view columns is written only when columns are known. The body is the source with
    // surrounding whitespace trimmed.
    QString text = QStringLiteral("CREATE VIEW ") + quote(name);
    if (!columns.empty()) {
        QStringList names;
        for (const auto& c : columns)
            names << quote(c->name);
        text += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return text + Eol + QStringLiteral(" AS ") + Eol + source.trimmed();
}

QString TViwData::dropText() const {
    return QStringLiteral("DROP VIEW ") + quote(name);
}

int TViwData::scriptKind() const {
    return out::View;
}

// ---- procedures ------------------------------------------------------------------------------------

QString TPrcData::parameterList() const {
    // Each parameter goes on its own indented line inside parentheses. Inputs follow the name on
    // the same line, and outputs go after RETURNS on the next line. With no inputs and no outputs
    // the result is empty.
    auto list = [&](const std::vector<std::unique_ptr<TFldData>>& params) {
        QStringList items;
        for (const auto& p : params)
            items << QStringLiteral("    ") + p->columnText();
        return QStringLiteral("(") + Eol + items.join(QStringLiteral(",") + Eol) + QLatin1Char(')');
    };
    QString text;
    if (!inputs.empty())
        text += QLatin1Char(' ') + list(inputs);
    if (!outputs.empty())
        text += Eol + QStringLiteral("RETURNS ") + list(outputs);
    return text;
}

// The PSQL form: verb, name, parameters, then " AS" and a line break, with the body to follow.
QString TPrcData::head(const QString& verb) const {
    return verb + QLatin1Char(' ') + quote(name) + parameterList() + QStringLiteral(" AS") + Eol;
}

// An external routine gets no AS. Its source, the EXTERNAL NAME clause, follows the parameters on
// a new line.
QString TPrcData::routineText(const QString& verb) const {
    if (isExternal())
        return verb + QLatin1Char(' ') + quote(name) + parameterList() + Eol + source;
    return head(verb) + source;
}

// simplified() collapses whitespace, so " BEGIN  EXIT;\r\nEND" matches, and the comparison ignores
// case. Both stub bodies that emptyText writes are recognised. An external routine never counts as
// empty.
bool TPrcData::isEmptyBody() const {
    if (isExternal())
        return false;
    const QString s = source.simplified();
    return s.compare(QStringLiteral("BEGIN EXIT; END"), Qt::CaseInsensitive) == 0 ||
           s.compare(QStringLiteral("BEGIN SUSPEND; END"), Qt::CaseInsensitive) == 0;
}

QString TPrcData::createText() const {
    return routineText(QStringLiteral("CREATE PROCEDURE"));
}

QString TPrcData::emptyText(const QString& verb) const {
    // A procedure with output parameters stays selectable while empty, so that procedures selecting
    // from it compile.
    return head(verb) +
           (outputs.empty() ? QStringLiteral(" BEGIN EXIT; END") : QStringLiteral(" BEGIN SUSPEND; END"));
}

QString TPrcData::alterText() const {
    return routineText(QStringLiteral("ALTER PROCEDURE"));
}

QString TPrcData::dropText() const {
    return QStringLiteral("DROP PROCEDURE ") + quote(name);
}

int TPrcData::scriptKind() const {
    return out::Procedure;
}

int TPrcData::createType() const {
    return out::ProcedureBody;
}

TFldData* TPrcData::parameter(const QString& paramName) const {
    for (const auto* list : {&inputs, &outputs})
        for (const auto& p : *list)
            if (p->name == paramName)
                return p.get();
    return nullptr;
}

// Each input and output parameter gets its domain, or its TYPE OF COLUMN relation and column,
// created first when missing.
void TPrcData::createPrerequisites() {
    // Only what the head needs: the body is written later, once every procedure exists.
    for (const auto* list : {&inputs, &outputs})
        for (const auto& p : *list)
            createTypeSource(*owner, *p);
}

void TPrcData::createWithDependencies() {
    // Prerequisites are made even when the procedure is already present, because the presence
    // check comes only after them.
    createPrerequisites();
    if (present)
        return;
    if (isExternal()) {
        // An external routine calls nothing of the database: it is created as it is.
        addCreateStatement(createText(), out::ProcedureBody, out::Create);
        setPresent(true);
    } else {
        // Created empty, so that procedures calling each other can all be created; the body comes later.
        addCreateStatement(emptyText(QStringLiteral("CREATE PROCEDURE")), out::ProcedureBody,
                           out::CreateEmpty);
        setPresent(true);
        // Both sides are marked emptied, so a later addEmptyBody on either one writes no second
        // stub.
        emptied = true;
        if (counterpart)
            static_cast<TPrcData*>(counterpart)->emptied = true;
    }
    // Descriptions of the procedure and of each parameter are added only when the description
    // comparison is enabled, and only those that are not empty.
    if (owner->has(TCompareObject::coDescription)) {
        if (!description.isEmpty())
            addDescriptionStatement();
        for (const auto* list : {&inputs, &outputs})
            for (const auto& p : *list)
                if (!p->description.isEmpty())
                    p->addDescriptionStatement();
    }
}

// A procedure is altered to a stub only once per script, and not at all when its real body already
// is a stub. logAction is accepted but not used.
void TPrcData::addEmptyBody(const QString& logAction) {
    Q_UNUSED(logAction);
    if (emptied || isEmptyBody())
        return;
    addCreateStatement(emptyText(QStringLiteral("ALTER PROCEDURE")), out::ProcedureBody, out::EmptyBody);
    emptied = true;
    if (counterpart)
        static_cast<TPrcData*>(counterpart)->emptied = true;
}

// The body is emptied first, so that it no longer refers to anything, before the base class
// handles the objects that depend on this one.
void TPrcData::handleDependentsBeforeDrop() {
    addEmptyBody();
    TDbObj::handleDependentsBeforeDrop();
}

// ---- triggers --------------------------------------------------------------------------------------

namespace {

// Bits of RDB$TRIGGER_TYPE that mark triggers without a table.
constexpr qint64 DatabaseTriggerBit = 0x2000;
// scope() tests this bit before DatabaseTriggerBit, so a type carrying both counts as a DDL
// trigger.
constexpr qint64 DdlTriggerBit = 0x4000;
// A DDL trigger on every metadata change: all event bits (bit 0 is BEFORE/AFTER).
constexpr qint64 AnyDdlEvents = 0x7FFFFFFFFFFFDFFELL;

// Indexed by the trigger type minus DatabaseTriggerBit. For example, 0x2001 gives index 1, which
// is DISCONNECT.
const char* const DatabaseEvents[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                      "TRANSACTION ROLLBACK"};

} // namespace

// A type with neither bit set is a table trigger.
TTrgData::Scope TTrgData::scope() const {
    if (type & DdlTriggerBit)
        return Scope::Ddl;
    if (type & DatabaseTriggerBit)
        return Scope::Database;
    return Scope::Table;
}

TCompareObject TTrgData::compareObject() const {
    switch (scope()) {
    case Scope::Database:
        return TCompareObject::coDatabaseTrigger;
    case Scope::Ddl:
        return TCompareObject::coDdlTrigger;
    default:
        return TCompareObject::coTrigger;
    }
}

QString TTrgData::eventsText() const {
    QStringList events;
    if (scope() == Scope::Database) {
        // Any value outside the array leaves the event list empty, and the result is then an empty
        // string.
        const qint64 event = type - DatabaseTriggerBit;
        if (event >= 0 && event < qint64(std::size(DatabaseEvents)))
            events << QString::fromLatin1(DatabaseEvents[event]);
    } else if (scope() == Scope::Ddl) {
        // Bit 0 (before or after) and the DDL bit are cleared. The DDL bit is put back for the
        // comparison, because AnyDdlEvents includes it.
        const qint64 bits = type & ~qint64(1) & ~DdlTriggerBit;
        if ((bits | DdlTriggerBit) == AnyDdlEvents)
            return QStringLiteral("ANY DDL STATEMENT");
        events = core::ddlTriggerEventNames(bits);
    } else {
        // A table trigger's type is offset by one and then read as three 2-bit slots at shifts 1,
        // 3 and 5, where 1 is INSERT, 2 is UPDATE and 3 is DELETE. For example, type 113 gives v =
        // 114, whose slots are 1, 2 and 3, so the text is "INSERT OR UPDATE OR DELETE". Type 1
        // gives only INSERT.
        static const char* const Events[] = {"", "INSERT", "UPDATE", "DELETE"};
        const qint64 v = type + 1;
        for (int shift : {1, 3, 5}) {
            const qint64 slot = (v >> shift) & 3;
            if (slot)
                events << QString::fromLatin1(Events[slot]);
        }
    }
    return events.join(QStringLiteral(" OR "));
}

// A DDL trigger takes BEFORE or AFTER from bit 0 of type, while a table trigger takes it from the
// before field. A database trigger has neither and is written as ON and its event.
QString TTrgData::headerText(bool forAlter) const {
    QString when;
    switch (scope()) {
    case Scope::Database:
        when = QStringLiteral("ON ") + eventsText();
        break;
    case Scope::Ddl:
        when = ((type & 1) ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ")) + eventsText();
        break;
    default:
        when = (before ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ")) + eventsText();
        break;
    }
    // The events of a database or DDL trigger cannot be altered, nor named in ALTER TRIGGER.
    if (forAlter && scope() != Scope::Table)
        when.clear();
    else
        when += QLatin1Char(' ');
    // A trigger that has been set aside is written INACTIVE even if it is active. POSITION is
    // always written. For example, a DDL trigger with forAlter set gives "ACTIVE POSITION 0 ".
    return (active && !setAside ? QStringLiteral("ACTIVE ") : QStringLiteral("INACTIVE ")) + when +
           QStringLiteral("POSITION %1 ").arg(position);
}

QString TTrgData::createText() const {
    // FOR and the table are written only for a trigger that has a table.
    return QStringLiteral("CREATE TRIGGER ") + quote(name) +
           (table.isEmpty() ? QString() : QStringLiteral(" FOR ") + quote(table)) + Eol + headerText() + Eol +
           source;
}

QString TTrgData::alterText() const {
    return QStringLiteral("ALTER TRIGGER ") + quote(name) + Eol + headerText(true) + Eol + source;
}

// An ALTER that keeps the header of headerText(true) and replaces the body with a fixed one that
// declares and assigns a single variable.
QString TTrgData::emptyText() const {
    return QStringLiteral("ALTER TRIGGER ") + quote(name) + Eol + headerText(true) + Eol +
           QStringLiteral(" AS Declare variable I integer;") + Eol + QStringLiteral("BEGIN I = 0; END");
}

QString TTrgData::dropText() const {
    return QStringLiteral("DROP TRIGGER ") + quote(name);
}

int TTrgData::scriptKind() const {
    return out::Trigger;
}

int TTrgData::createType() const {
    return out::TriggerBody;
}

// action is passed through as the statement's action. Both this trigger and its counterpart are
// marked emptied, so the stub is written only once.
void TTrgData::addEmptyBody(int action) {
    if (emptied)
        return;
    addCreateStatement(emptyText(), out::TriggerBody, action);
    emptied = true;
    if (counterpart)
        static_cast<TTrgData*>(counterpart)->emptied = true;
}

// ---- indexes ---------------------------------------------------------------------------------------

QString TIdxData::createText() const {
    // An expression index is written with COMPUTED BY and its segments are ignored. Otherwise the
    // segments are quoted and listed in parentheses.
    QString text = QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) +
                   (descending ? QStringLiteral("DESC ") : QString()) + QStringLiteral("INDEX ") +
                   quote(name) + QStringLiteral(" ON ") + quote(table);
    if (!expression.isEmpty())
        return text + QStringLiteral(" COMPUTED BY ") + expression;
    return text + QStringLiteral(" (") + quotedList(*this, segments) + QLatin1Char(')');
}

QString TIdxData::dropText() const {
    return QStringLiteral("DROP INDEX ") + quote(name);
}

QString TIdxData::activationText(bool activeState) const {
    return QStringLiteral("ALTER INDEX ") + quote(name) +
           (activeState ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE"));
}

int TIdxData::scriptKind() const {
    return out::Index;
}

// existed is taken before the base call, so that the INACTIVE statement follows only a creation
// made by this call, never an index that was already there.
void TIdxData::createWithDependencies() {
    const bool existed = present;
    TDbObj::createWithDependencies();
    // An index created by this script that is inactive in its database is switched off after creation.
    if (!existed && present && !active)
        script().add(activationText(false), out::Sql, out::Alter, out::Index, name);
}

// ---- constraints -----------------------------------------------------------------------------------

QString TCtrData::definition(bool dialect1) const {
    // In dialect 1 names are written as they are, without quotes. That unquoted text is also what
    // key() uses for unnamed constraints.
    auto q = [&](const QString& n) { return dialect1 ? n : quote(n); };
    auto list = [&](const QStringList& names) {
        QStringList items;
        for (const auto& n : names)
            items << q(n);
        return QStringLiteral("(") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    QString text = QStringLiteral("ALTER TABLE ") + q(table) + QStringLiteral(" ADD ");
    // An unnamed constraint is written without a CONSTRAINT clause.
    if (!name.isEmpty())
        text += QStringLiteral("CONSTRAINT ") + q(name) + QLatin1Char(' ');
    switch (ctype) {
    case PrimaryKey:
        text += QStringLiteral("PRIMARY KEY ") + list(columns);
        break;
    case Unique:
        text += QStringLiteral("UNIQUE ") + list(columns);
        break;
    case ForeignKey:
        text += QStringLiteral("FOREIGN KEY ") + list(columns) + QStringLiteral(" REFERENCES ") +
                q(refTable) + QLatin1Char(' ') + list(refColumns);
        if (!updateRule.isEmpty())
            text += QStringLiteral(" ON UPDATE ") + updateRule;
        if (!deleteRule.isEmpty())
            text += QStringLiteral(" ON DELETE ") + deleteRule;
        break;
    default:
        // A check constraint returns here, so it never gets a USING INDEX clause.
        return text + QStringLiteral("CHECK ") + check;
    }
    // The USING INDEX clause, with DESC when the index is descending, is added only when an index
    // name is set.
    if (!indexName.isEmpty())
        text += Eol +
                (indexDescending ? QStringLiteral("USING DESC INDEX ") : QStringLiteral("USING INDEX ")) +
                q(indexName);
    return text;
}

QString TCtrData::createText() const {
    return definition(false);
}

QString TCtrData::dropText() const {
    // An unnamed constraint is dropped by its system-given name.
    return QStringLiteral("ALTER TABLE ") + quote(table) + QStringLiteral(" DROP CONSTRAINT ") +
           quote(name.isEmpty() ? systemName : name);
}

QString TCtrData::key() const {
    // A named constraint is matched by its name, and an unnamed one by its whole unquoted
    // definition. Two unnamed constraints therefore match when they define the same thing.
    return name.isEmpty() ? definition(true) : name;
}

int TCtrData::scriptKind() const {
    switch (ctype) {
    case PrimaryKey:
        return out::PrimaryKey;
    case Unique:
        return out::UniqueConstraint;
    case ForeignKey:
        return out::ForeignKey;
    default:
        return out::CheckConstraint;
    }
}

// ---- generators, exceptions, functions, roles ------------------------------------------------------

QString TGnrData::createText() const {
    // A new sequence starts where the master's was declared to start; an existing one is never
    // restarted (that would change its current value).
    const bool step = increment != 1 && owner && owner->has(TCompareObject::coSequenceIncrement);
    // A START WITH value is used only when the owner reports exactly Firebird 3.x. Any other
    // version counts as zero here.
    const qint64 start = owner && owner->version() == TServerVersion::st_FireBird_3x ? startValue : 0;
    // Without a step or a start this is a plain CREATE GENERATOR. For example, an increment of 5
    // with the option enabled and start 0 gives "CREATE SEQUENCE name INCREMENT BY 5".
    if (!step && start == 0)
        return QStringLiteral("CREATE GENERATOR ") + quote(name);
    QString text = QStringLiteral("CREATE SEQUENCE ") + quote(name);
    if (start != 0)
        text += QStringLiteral(" START WITH ") + QString::number(start);
    if (step)
        text += QStringLiteral(" INCREMENT BY ") + QString::number(increment);
    return text;
}

QString TGnrData::dropText() const {
    // For versions up to InterBase 6.x, the generator is removed by deleting its row from
    // RDB$GENERATORS, after a comment line naming it.
    if (owner && owner->version() <= TServerVersion::st_InterBase_6x)
        return comment(QStringLiteral("Drop generator: ") + name) + Eol +
               QStringLiteral("DELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ") + quoteString(name);
    return QStringLiteral("DROP GENERATOR ") + quote(name);
}

int TGnrData::scriptKind() const {
    return out::Generator;
}

QString TExcData::createText() const {
    return QStringLiteral("CREATE EXCEPTION ") + quote(name) + QLatin1Char(' ') + quoteString(message);
}

QString TExcData::alterText() const {
    return QStringLiteral("ALTER EXCEPTION ") + quote(name) + QLatin1Char(' ') + quoteString(message);
}

QString TExcData::dropText() const {
    return QStringLiteral("DROP EXCEPTION ") + quote(name);
}

int TExcData::scriptKind() const {
    return out::Exception;
}

// Arguments are listed by type only. The return is PARAMETER n when returnPosition is set,
// otherwise the type of returnArgument, and FREE_IT is appended when freeIt is set.
QString TUdfData::createText() const {
    QStringList args;
    for (const auto& a : arguments)
        args << a->typeText(false);
    QString ret;
    if (returnPosition != 0)
        ret = QStringLiteral("PARAMETER %1").arg(returnPosition);
    else if (returnArgument)
        ret = returnArgument->typeText(false);
    if (freeIt)
        ret += QStringLiteral(" FREE_IT");
    return QStringLiteral("DECLARE EXTERNAL FUNCTION ") + quote(name) + Eol +
           args.join(QStringLiteral(", ")) + Eol + QStringLiteral("RETURNS ") + ret + Eol +
           QStringLiteral("ENTRY_POINT ") + quoteString(entryPoint) + QStringLiteral(" MODULE_NAME ") +
           quoteString(moduleName);
}

QString TUdfData::dropText() const {
    return QStringLiteral("DROP EXTERNAL FUNCTION ") + quote(name);
}

int TUdfData::scriptKind() const {
    return out::ExternalFunction;
}

// Arguments are written like procedure parameters, one per indented line. RETURNS is written only
// when a return argument exists.
QString TPsqlFncData::signature() const {
    QStringList args;
    for (const auto& a : arguments)
        args << QStringLiteral("    ") + a->columnText();
    QString text;
    if (!args.isEmpty())
        text += QStringLiteral(" (") + Eol + args.join(QStringLiteral(",") + Eol) + QLatin1Char(')');
    if (returnArgument)
        text += Eol + QStringLiteral("RETURNS ") + returnArgument->typeText();
    return text;
}

QString TPsqlFncData::head(const QString& verb) const {
    return verb + QLatin1Char(' ') + quote(name) + signature() +
           (deterministic ? QStringLiteral(" DETERMINISTIC") : QString()) + QStringLiteral(" AS") + Eol;
}

// An external function omits AS, and its source follows on a new line, as with procedures.
QString TPsqlFncData::routineText(const QString& verb) const {
    if (isExternal())
        return verb + QLatin1Char(' ') + quote(name) + signature() +
               (deterministic ? QStringLiteral(" DETERMINISTIC") : QString()) + Eol + source;
    return head(verb) + source;
}

QString TPsqlFncData::createText() const {
    return routineText(QStringLiteral("CREATE FUNCTION"));
}

QString TPsqlFncData::alterText() const {
    return routineText(QStringLiteral("ALTER FUNCTION"));
}

// The stub body returns NULL, which keeps the head and return type callers rely on.
QString TPsqlFncData::emptyText(const QString& verb) const {
    return head(verb) + QStringLiteral("BEGIN RETURN NULL; END");
}

QString TPsqlFncData::dropText() const {
    return QStringLiteral("DROP FUNCTION ") + quote(name);
}

int TPsqlFncData::scriptKind() const {
    return out::Procedure;
}

int TPsqlFncData::createType() const {
    return out::ProcedureBody;
}

void TPsqlFncData::createWithDependencies() {
    if (present)
        return;
    // The head needs the types it names; the body may use objects that come later in the script.
    for (const auto& a : arguments)
        createTypeSource(*owner, *a);
    if (returnArgument)
        createTypeSource(*owner, *returnArgument);
    // whole stays true only if every object the body names is present, including any single column
    // it reads. A missing domain is created on the spot instead, since the head may need it.
    bool whole = true;
    for (const auto& d : dependsOn) {
        if (!d.obj)
            continue;
        if (d.obj->present) {
            // A column the body reads may still be to come.
            if (!d.column.isEmpty() && (d.obj->kind == DbKind::Table || d.obj->kind == DbKind::View))
                if (TFldData* c = static_cast<TRelation*>(d.obj)->column(d.column); c && !c->present)
                    whole = false;
        } else if (d.obj->kind == DbKind::Domain) {
            d.obj->createWithDependencies();
        } else {
            // Any other missing object (a procedure, a table, another function and so on) means
            // the function is created with a stub body.
            whole = false;
        }
    }
    if (whole) {
        TDbObj::createWithDependencies();
    } else {
        addCreateStatement(emptyText(QStringLiteral("CREATE FUNCTION")), out::ProcedureBody,
                           out::CreateEmpty);
        setPresent(true);
        emptied = true;
        if (counterpart)
            static_cast<TPsqlFncData*>(counterpart)->emptied = true;
        // On the stub path the function's own description is added here, because the base creation
        // is skipped. Argument descriptions are added below on both paths.
        if (owner->has(TCompareObject::coDescription) && !description.isEmpty())
            addDescriptionStatement();
    }
    if (owner->has(TCompareObject::coDescription))
        for (const auto& a : arguments)
            if (!a->description.isEmpty())
                a->addDescriptionStatement();
}

// Writes the ALTER FUNCTION stub once per script, shared with the counterpart through emptied.
void TPsqlFncData::addEmptyBody() {
    if (emptied)
        return;
    addCreateStatement(emptyText(QStringLiteral("ALTER FUNCTION")), out::ProcedureBody, out::EmptyBody);
    emptied = true;
    if (counterpart)
        static_cast<TPsqlFncData*>(counterpart)->emptied = true;
}

// ---- packages --------------------------------------------------------------------------------------

QString TPkgData::createText() const {
    return QStringLiteral("CREATE PACKAGE ") + quote(name) + QStringLiteral(" AS") + Eol + source;
}

QString TPkgData::alterText() const {
    return QStringLiteral("ALTER PACKAGE ") + quote(name) + QStringLiteral(" AS") + Eol + source;
}

QString TPkgData::bodyText(const QString& verb) const {
    return verb + QStringLiteral(" PACKAGE BODY ") + quote(name) + QStringLiteral(" AS") + Eol + body;
}

QString TPkgData::dropBodyText() const {
    return QStringLiteral("DROP PACKAGE BODY ") + quote(name);
}

QString TPkgData::dropText() const {
    // The body goes with the header.
    return QStringLiteral("DROP PACKAGE ") + quote(name);
}

int TPkgData::scriptKind() const {
    return out::Package;
}

int TPkgData::createType() const {
    return out::ProcedureBody;
}

// The body is created only when this call actually created the header and the package has a body.
void TPkgData::createWithDependencies() {
    const bool wasPresent = present;
    TDbObj::createWithDependencies();
    if (!wasPresent && !body.isEmpty())
        addCreateStatement(bodyText(QStringLiteral("CREATE")), out::ProcedureBody, out::Create);
}

void TPkgData::addMasterHeader() {
    // The header applied is the counterpart's, and the statement is added through the counterpart.
    // With no counterpart, or a header already altered, nothing happens.
    auto* wanted = static_cast<TPkgData*>(counterpart);
    if (!wanted || headerAltered)
        return;
    // Whatever the new header uses is created first, except columns, so that the ALTER PACKAGE can
    // compile.
    for (const auto& d : wanted->dependsOn)
        if (d.obj && !d.obj->present && d.obj->kind != DbKind::Column)
            d.obj->createWithDependencies();
    wanted->addCreateStatement(wanted->alterText(), out::ProcedureBody, out::Alter);
    headerAltered = wanted->headerAltered = true;
}

// The body is dropped at most once per script, and never when there is none. The flag is shared
// with the counterpart.
void TPkgData::addDropBody() {
    if (bodyDropped || body.isEmpty())
        return;
    addCreateStatement(dropBodyText(), out::Sql, out::Drop);
    bodyDropped = true;
    if (counterpart)
        static_cast<TPkgData*>(counterpart)->bodyDropped = true;
}

QString TUdfData::descriptionWord() const {
    // Only the udDescribe description mode calls it FUNCTION. Every other mode, or no owner at
    // all, gives EXTERNAL FUNCTION.
    if (owner && owner->options().UpdateDescriptionMode == TUpdateDescriptionMode::udDescribe)
        return QStringLiteral("FUNCTION");
    return QStringLiteral("EXTERNAL FUNCTION");
}

QString TRolData::createText() const {
    return QStringLiteral("CREATE ROLE ") + quote(name);
}

QString TRolData::dropText() const {
    return QStringLiteral("DROP ROLE ") + quote(name);
}

int TRolData::scriptKind() const {
    return out::Role;
}

// ---- grants ----------------------------------------------------------------------------------------

QString TGntData::makeKey(const QString& grantee, const QString& object, const QString& column, bool option) {
    // The option is written as 1 or 0, so a grant with and without GRANT OPTION gives two distinct
    // keys. For example, grantee PUBLIC on EMP with no column and the option gives
    // "PUBLIC|EMP||1".
    return grantee + QLatin1Char('|') + object + QLatin1Char('|') + column + QLatin1Char('|') +
           (option ? QLatin1Char('1') : QLatin1Char('0'));
}

QString TGntData::privilegeText() const {
    static const std::pair<char, const char*> Names[] = {{'D', "DELETE"},     {'I', "INSERT"},
                                                         {'S', "SELECT"},     {'U', "UPDATE"},
                                                         {'R', "REFERENCES"}, {'X', "EXECUTE"}};
    QStringList names;
    // The output follows the order of this table, not the order of the letters. For example, "US"
    // gives "SELECT, UPDATE".
    for (const auto& [letter, word] : Names)
        if (privileges.contains(QLatin1Char(letter)))
            names << QString::fromLatin1(word);
    // All five table privileges without EXECUTE collapse to ALL. For example, "SIUDR" gives ALL.
    if (names.size() == 5 && !privileges.contains(QLatin1Char('X')))
        names = QStringList{QStringLiteral("ALL")};
    QString text = names.join(QStringLiteral(", "));
    // A column grant names its single column in parentheses after the privileges.
    if (!column.isEmpty())
        text += QStringLiteral(" (") + quote(column) + QLatin1Char(')');
    return text;
}

QString TGntData::objectText() const {
    switch (objectType) {
    case 5:
        return QStringLiteral("PROCEDURE ") + quote(object);
    case 15:
        return QStringLiteral("FUNCTION ") + quote(object);
    case 18:
        return QStringLiteral("PACKAGE ") + quote(object);
    default:
        return quote(object);
    }
}

namespace {

QString granteeText(const TGntData& g) {
    switch (g.granteeKind) {
    case TGntData::GranteeKind::Procedure:
        return QStringLiteral("PROCEDURE ") + g.quote(g.grantee);
    case TGntData::GranteeKind::Trigger:
        return QStringLiteral("TRIGGER ") + g.quote(g.grantee);
    case TGntData::GranteeKind::View:
        return QStringLiteral("VIEW ") + g.quote(g.grantee);
    case TGntData::GranteeKind::Function:
        return QStringLiteral("FUNCTION ") + g.quote(g.grantee);
    case TGntData::GranteeKind::Package:
        return QStringLiteral("PACKAGE ") + g.quote(g.grantee);
    default:
        // For users and roles, PUBLIC is written bare and any other name is quoted.
        return g.grantee == QLatin1String("PUBLIC") ? g.grantee : g.quote(g.grantee);
    }
}

} // namespace

QString TGntData::createText() const {
    // With M among the letters, the object itself is granted, with no privilege list and no ON,
    // and the option becomes WITH ADMIN OPTION.
    if (privileges.contains(QLatin1Char('M')))
        return QStringLiteral("GRANT ") + quote(object) + QStringLiteral(" TO ") + granteeText(*this) +
               (option ? QStringLiteral(" WITH ADMIN OPTION") : QString());
    return QStringLiteral("GRANT ") + privilegeText() + QStringLiteral(" ON ") + objectText() +
           QStringLiteral(" TO ") + granteeText(*this) +
           (option ? QStringLiteral(" WITH GRANT OPTION") : QString());
}

QString TGntData::dropText() const {
    // The same M case is revoked by naming the object alone.
    if (privileges.contains(QLatin1Char('M')))
        return QStringLiteral("REVOKE ") + quote(object) + QStringLiteral(" FROM ") + granteeText(*this);
    return QStringLiteral("REVOKE ") + privilegeText() + QStringLiteral(" ON ") + objectText() +
           QStringLiteral(" FROM ") + granteeText(*this);
}

int TGntData::scriptKind() const {
    // Grants return NoKind rather than a kind of their own.
    return out::NoKind;
}

} // namespace qm::comparer
