/*
 * Builds the statements that bring a database structure in line with another one, tracking for
 * every object whether it exists in the database being built. Creation walks dependsOn first, so
 * prerequisites (or the missing column of an existing table) are written before the object; a flag
 * stops cycles. Dropping walks usedBy first: dependents get empty bodies, are dropped in turn, or
 * are marked gone with a dropped table or view. Each step adds an OutStatement to the owner's
 * script and updates the present flag shared with the counterpart. Columns, parameters and
 * arguments build their type text from sqlTypeName plus charset, collation, default, NOT NULL and
 * CHECK clauses.
 */
#include "comparer/TDbObj.h"

#include "fb/FieldTypes.h"

#include "comparer/ScriptOut.h"
#include "comparer/TDbKinds.h"
#include "comparer/TObjs.h"

#include <algorithm>
#include <stdexcept>

namespace qm::comparer {

namespace FieldType = fb::FieldType;

// Only the counterpart's field is written, not through its own setPresent, so this cannot recurse
// back and forth between the pair.
void TDbObj::setPresent(bool value) {
    present = value;
    if (counterpart)
        counterpart->present = value;
}

QString TDbObj::quote(const QString& identifier) const {
    // With no owning structure the quoting falls back to dialect 3 and Firebird 3 rules.
    if (!owner)
        return quoteIdentifier(identifier, 3, TServerVersion::st_FireBird_3x);
    return quoteIdentifier(identifier, owner->dialect(), owner->version());
}

ScriptOut& TDbObj::script() const {
    // Every method that adds a statement goes through here, so creating or dropping an object
    // without an owner or script throws logic_error.
    if (!owner || !owner->Script)
        throw std::logic_error("The object has no script to write to.");
    return *owner->Script;
}

int TDbObj::createType() const {
    // Default statement type for the create statement.
    return out::Sql;
}

void TDbObj::addDependency(TDbObj* used, const QString& column) {
    // Null and self references are ignored.
    if (!used || used == this)
        return;
    // A link is recorded once per (object, column) pair. Because both vectors are filled only
    // here, this check also keeps usedBy free of repeats.
    for (const auto& d : dependsOn)
        if (d.obj == used && d.column == column)
            return;
    // Both directions start active. The reverse entry lets a drop find what must be handled first.
    dependsOn.push_back({used, true, column});
    used->usedBy.push_back({this, true, column});
}

void TDbObj::addCreateStatement(const QString& text, int type, int action) {
    // Statement fields are the text, its type and action, the list kind, and the name. For a
    // column the second name is its table or procedure, because the column name alone is
    // ambiguous. The cast relies on every Column-kind object being a TFldData.
    OutStatement st{text, type, action, scriptKind(), name, {}, {}};
    if (kind == DbKind::Column)
        st.secondName = static_cast<const TFldData*>(this)->ownerName;
    script().add(st);
}

QString TDbObj::descriptionText() const {
    const QString word = descriptionWord();
    // Kinds that do not override descriptionWord, and objects without an owner, yield an empty
    // text. addDescriptionStatement treats that as nothing to write.
    if (word.isEmpty() || !owner)
        return {};
    // An empty description is written as NULL, which clears it. Any other description becomes a
    // quoted string literal.
    const QString text = description.isEmpty() ? QStringLiteral("NULL") : quoteString(description);
    // DESCRIBE form: "DESCRIBE <word> <name>", a line break, then the text. Otherwise: "COMMENT ON
    // <word> <name> IS", a line break, then the text.
    if (owner->options().UpdateDescriptionMode == TUpdateDescriptionMode::udDescribe)
        return QStringLiteral("DESCRIBE ") + word + QLatin1Char(' ') + renderedName() +
               QStringLiteral("\r\n") + text;
    return QStringLiteral("COMMENT ON ") + word + QLatin1Char(' ') + renderedName() +
           QStringLiteral(" IS\r\n") + text;
}

void TDbObj::addDescriptionStatement() {
    const QString text = descriptionText();
    if (text.isEmpty())
        return;
    // The raw description travels with the statement as its last field.
    OutStatement st{text, out::Description, out::DescriptionAction, scriptKind(), name, {}, description};
    if (kind == DbKind::Column)
        st.secondName = static_cast<const TFldData*>(this)->ownerName;
    script().add(st);
}

void TDbObj::createPrerequisites() {
    // Each link is handled at most once per comparison. It is deactivated before recursing, so
    // re-entering this object through a cycle does not repeat it.
    for (auto& d : dependsOn) {
        if (!d.active || !d.obj)
            continue;
        d.active = false;
        TDbObj* used = d.obj;
        // A missing prerequisite is created with its own prerequisites. A present table or view is
        // left alone unless the link names a column that is absent; then that column is added.
        if (!used->present) {
            used->createWithDependencies();
        } else if (!d.column.isEmpty() && (used->kind == DbKind::Table || used->kind == DbKind::View)) {
            // The table exists but the column this object needs may be new.
            if (TFldData* col = static_cast<TRelation*>(used)->column(d.column); col && !col->present)
                col->createWithDependencies();
        }
    }
}

void TDbObj::createWithDependencies() {
    // A cycle of prerequisites ends here: the object is already on its way.
    if (m_creating)
        return;
    // The flag is raised only while prerequisites are created. A cycle that returns here stops
    // instead of recursing forever.
    m_creating = true;
    createPrerequisites();
    m_creating = false;
    // Through a cycle the object may already have been created as someone else's prerequisite.
    // Then no second CREATE is written.
    if (!present) {
        addCreateStatement(creatingText(), createType(), out::Create);
        setPresent(true);
        // The view's statement defines its columns, so they become present with it.
        if (kind == DbKind::View)
            static_cast<TRelation*>(this)->setColumnsPresent(true);
        // Descriptions are written only when the comparison includes them. Computed columns are
        // skipped when descriptions are carried over for a new table or view.
        if (owner->has(TCompareObject::coDescription)) {
            if (!description.isEmpty())
                addDescriptionStatement();
            // The columns made with the table or view carry their descriptions too.
            if (kind == DbKind::Table || kind == DbKind::View)
                for (auto& c : static_cast<TRelation*>(this)->columns)
                    if (!c->isComputed() && !c->description.isEmpty())
                        c->addDescriptionStatement();
        }
    }
    // Runs whether or not a statement was written above.
    afterCreate();
}

namespace {

// The table or view an index, constraint, trigger or column belongs to.
QString relationOf(const TDbObj* o) {
    // Kinds not listed return an empty name, so they never count as parts of a dropped table or
    // view.
    switch (o->kind) {
    case DbKind::Index:
        return static_cast<const TIdxData*>(o)->table;
    case DbKind::Constraint:
        return static_cast<const TCtrData*>(o)->table;
    case DbKind::Trigger:
        return static_cast<const TTrgData*>(o)->table;
    case DbKind::Column:
        return static_cast<const TFldData*>(o)->ownerName;
    default:
        return {};
    }
}

// Makes one object that uses a dropped one safe: bodies are emptied, views and the like are dropped.
// Objects that belong to a dropped table or view go with it and need no statement.
void handleDependent(TDbObj& dropped, TDependObj& d) {
    TDbObj* user = d.obj;
    // Skipped: inactive links, missing or absent users, and users whose body was already replaced
    // by the master's, since the old body's references no longer exist.
    if (!d.active || !user || !user->present || user->bodyReplaced)
        return;
    // Indexes, constraints, triggers and columns of a dropped table or view vanish with it. They
    // are only marked absent and get no statement.
    const bool relation = dropped.kind == DbKind::Table || dropped.kind == DbKind::View;
    if (relation && relationOf(user) == dropped.name) {
        user->setPresent(false);
        return;
    }
    switch (user->kind) {
    case DbKind::Procedure: {
        auto* p = static_cast<TPrcData*>(user);
        auto* wanted = static_cast<TPrcData*>(p->counterpart);
        // Dropping a domain named in a procedure's head needs the head changed, not just the body.
        // The master's version writes ALTER PROCEDURE with its parameters and an empty body.
        // headAltered makes this happen once per procedure, even when several of its domains are
        // dropped; later drops only empty the body.
        if (dropped.kind == DbKind::Domain && wanted && !p->headAltered) {
            // The head names the domain: it takes the master's parameters (and an empty body) first.
            wanted->script().add(wanted->emptyText(QStringLiteral("ALTER PROCEDURE")), out::ProcedureBody,
                                 out::Alter, out::Procedure, wanted->name);
            p->headAltered = true;
            p->emptied = wanted->emptied = true;
        } else {
            p->addEmptyBody();
        }
        break;
    }
    case DbKind::Trigger:
        // A trigger keeps existing with an empty body.
        static_cast<TTrgData*>(user)->addEmptyBody(out::EmptyBody);
        break;
    case DbKind::Function:
        // External functions use nothing; a PSQL function keeps its head and loses its body.
        if (auto* f = dynamic_cast<TPsqlFncData*>(user))
            f->addEmptyBody();
        break;
    case DbKind::Package: {
        auto* pkg = static_cast<TPkgData*>(user);
        const auto& uses = pkg->headerUses;
        // The body can go; what the header names stays until the header is the master's.
        if (pkg->counterpart && std::find(uses.begin(), uses.end(), &dropped) != uses.end())
            pkg->addMasterHeader();
        else
            pkg->addDropBody();
        break;
    }
    case DbKind::Grant:
        // A grant on a dropped object is marked gone without a REVOKE statement.
        user->setPresent(false);
        break;
    case DbKind::View:
    case DbKind::Index:
    case DbKind::Constraint:
        // The link is deactivated before the recursive drop, so the user's own dependents are
        // handled without coming back to it through this link.
        d.active = false;
        user->dropWithDependencies();
        break;
    case DbKind::Column:
        // Only a computed column refers to other objects in its expression. A stored column is
        // left in place.
        if (static_cast<TFldData*>(user)->isComputed()) {
            d.active = false;
            user->dropWithDependencies();
        }
        break;
    default:
        break;
    }
}

} // namespace

void TDbObj::handleDependentsBeforeDrop() {
    // Indexing with the size re-read each pass avoids the iterator invalidation a range-for would
    // suffer if handling appends to usedBy. Entries appended meanwhile are visited too.
    for (size_t i = 0; i < usedBy.size(); ++i)
        handleDependent(*this, usedBy[i]);
}

// Links made with addDependency(table, columnName) live on the table's usedBy. After the column's
// own list, those naming this column are handled too, skipping the column itself.
void TFldData::handleDependentsBeforeDrop() {
    TDbObj::handleDependentsBeforeDrop();
    // What uses the column is recorded on its table, with the column name.
    if (!ownerObj)
        return;
    for (size_t i = 0; i < ownerObj->usedBy.size(); ++i) {
        TDependObj& d = ownerObj->usedBy[i];
        if (d.column == name && d.obj != this)
            handleDependent(*this, d);
    }
}

void TDbObj::dropWithDependencies() {
    // An object already absent, for example one dropped through another path, writes nothing.
    if (!present)
        return;
    // A table or generator the master also has is kept (its data would be lost).
    if ((kind == DbKind::Table || kind == DbKind::Generator) && counterpart)
        return;
    // Dependents are made safe first, so the DROP does not fail on references.
    handleDependentsBeforeDrop();
    // Handling dependents can, through a cycle, mark this object absent. Then no DROP is written.
    if (!present)
        return;
    // The relation's columns go with it, so later column drops see them absent and write nothing.
    if (kind == DbKind::Table || kind == DbKind::View)
        static_cast<TRelation*>(this)->setColumnsPresent(false);
    // An unnamed object is listed under its system name.
    OutStatement st{dropText(), out::Sql, out::Drop, scriptKind(), name.isEmpty() ? systemName : name,
                    {},         {}};
    if (kind == DbKind::Column)
        st.secondName = static_cast<const TFldData*>(this)->ownerName;
    script().add(st);
    setPresent(false);
    afterDrop();
}

// ---- columns, parameters, arguments ----------------------------------------------------------------

QString sqlTypeName(int type, int subType, int charLength, int precision, int scale, int dialect) {
    // A plain integer type is written by name only when sub-type and scale are both 0. Otherwise
    // sub-type 2 gives DECIMAL and other sub-types NUMERIC. A precision of 0 takes the default,
    // and the stored negative scale is printed positive. Example: Integer, sub-type 1, precision
    // 0, scale -2 gives NUMERIC(9,2).
    auto exact = [&](const char* plain, int defaultPrecision) {
        if (subType == 0 && scale == 0)
            return QString::fromLatin1(plain);
        const QString word = subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
        const int p = precision > 0 ? precision : defaultPrecision;
        return scale != 0 ? QStringLiteral("%1(%2,%3)").arg(word).arg(p).arg(-scale)
                          : QStringLiteral("%1(%2)").arg(word).arg(p);
    };
    switch (type) {
    case FieldType::SmallInt:
        return exact("SMALLINT", 4);
    case FieldType::Integer:
        return exact("INTEGER", 9);
    case FieldType::BigInt:
        return exact("BIGINT", 18);
    case FieldType::Int128:
        return exact("INT128", 38);
    case FieldType::Float:
        return QStringLiteral("FLOAT");
    case FieldType::Double:
        // A double with a scale is printed as NUMERIC, with precision defaulting to 15. Example:
        // scale -3 gives NUMERIC(15,3).
        return scale != 0 ? QStringLiteral("NUMERIC(%1,%2)").arg(precision > 0 ? precision : 15).arg(-scale)
                          : QStringLiteral("DOUBLE PRECISION");
    case FieldType::Quad:
        return QStringLiteral("QUAD");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        // Outside dialect 3, both TIME and TIMESTAMP are written as DATE.
        return dialect == 3 ? QStringLiteral("TIME") : QStringLiteral("DATE");
    case FieldType::Timestamp:
        return dialect == 3 ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE");
    case FieldType::TimeTz:
        return QStringLiteral("TIME WITH TIME ZONE");
    case FieldType::TimestampTz:
        return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::DecFloat16:
        return QStringLiteral("DECFLOAT(16)");
    case FieldType::DecFloat34:
        return QStringLiteral("DECFLOAT(34)");
    case FieldType::Char:
        return QStringLiteral("CHAR(%1)").arg(charLength);
    case FieldType::VarChar:
        return QStringLiteral("VARCHAR(%1)").arg(charLength);
    case FieldType::CString:
        return QStringLiteral("CSTRING(%1)").arg(charLength);
    case FieldType::Blob:
        // Sub-type 0 is written as bare BLOB; any other sub-type is printed as its number.
        return subType != 0 ? QStringLiteral("BLOB SUB_TYPE %1").arg(subType) : QStringLiteral("BLOB");
    default:
        // An unrecognised type code is kept visible in the text rather than dropped.
        return QStringLiteral("UNKNOWN(%1)").arg(type);
    }
}

QString TFldData::sqlType() const {
    // With no owner the type is rendered as in dialect 3.
    QString text = sqlTypeName(type, subType, charLength, precision, scale, owner ? owner->dialect() : 3);
    // External function arguments never get a SEGMENT SIZE clause, and neither do blobs whose
    // segment size is 0.
    if (isBlob() && segmentSize > 0 && role != Role::Argument)
        text += QStringLiteral(" SEGMENT SIZE %1").arg(segmentSize);
    return text;
}

QString TFldData::charsetClause() const {
    // Only string and blob types with a known charset can have the clause.
    if (!(isString() || isBlob()) || charset.isEmpty())
        return {};
    if (owner && !owner->options().FldCharsetCompare)
        return {};
    const QString databaseSet = owner ? owner->ServerOptions.DBCharSet : QString();
    // The database's default charset is implied and omitted, unless a collation follows it.
    // Example: database UTF8, column UTF8 with no collation gives nothing; with a collation it
    // gives " CHARACTER SET UTF8".
    if (charset == databaseSet && collation.isEmpty())
        return {};
    return QStringLiteral(" CHARACTER SET ") + charset;
}

QString TFldData::declaredType(bool withCharset) const {
    QString text = sqlType();
    // Each array dimension is printed as lower:upper. Example: (1,10) and (0,3) give " [1:10,
    // 0:3]".
    if (!dimensions.empty()) {
        QStringList bounds;
        for (const auto& [lower, upper] : dimensions)
            bounds << QStringLiteral("%1:%2").arg(lower).arg(upper);
        text += QStringLiteral(" [") + bounds.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (role != Role::Argument && withCharset)
        text += charsetClause();
    return text;
}

QString TFldData::collateClause() const {
    // No COLLATE for computed columns, TYPE OF COLUMN references or external function arguments.
    if (collation.isEmpty() || isComputed() || !typeOfRelation.isEmpty() || role == Role::Argument)
        return {};
    if (owner && !owner->options().FldCharsetCompare)
        return {};
    // A domain that cannot be found also yields no clause.
    if (!domain.isEmpty() && role != Role::DomainType) {
        // Typed by a domain: only a collation other than the domain's is the column's own.
        if (auto* d = owner ? static_cast<TDmnData*>(owner->find(DbKind::Domain, domain)) : nullptr;
            !d || d->fld.collation == collation)
            return {};
    }
    return QStringLiteral(" COLLATE ") + collation;
}

QString TFldData::typeText(bool withDomain) const {
    if (isComputed())
        return QStringLiteral("COMPUTED BY ") + computed;
    // TYPE OF COLUMN takes precedence over the domain name. Both are used only when withDomain is
    // set; otherwise the full declared type is written.
    const bool typeOfColumnText = withDomain && !typeOfRelation.isEmpty();
    const bool viaDomain = typeOfColumnText || (withDomain && !domain.isEmpty());
    QString text;
    if (typeOfColumnText)
        text = QStringLiteral("TYPE OF COLUMN ") + quote(typeOfRelation) + QLatin1Char('.') +
               quote(typeOfColumn);
    else if (viaDomain)
        text = (typeOf ? QStringLiteral("TYPE OF ") : QString()) + quote(domain);
    else
        text = declaredType();
    // Identity is written only for table columns. A start value of 0 is left out.
    if (identity && role == Role::Column)
        text += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY") +
                (identityStart != 0 ? QStringLiteral(" (START WITH %1)").arg(identityStart) : QString());
    // Arguments end after the passing mechanism: no default, NOT NULL, CHECK or collation.
    // Mechanisms 1 and -1 add nothing here.
    if (role == Role::Argument) {
        if (mechanism == 2)
            text += QStringLiteral(" BY DESCRIPTOR");
        else if (mechanism == 0)
            text += QStringLiteral(" BY VALUE");
        return text;
    }
    // When the domain name is not written, the collation is skipped too, since the domain is not
    // there to compare it against.
    const QString collate = withDomain || domain.isEmpty() ? collateClause() : QString();
    // Parameters take NOT NULL and COLLATE before their default, columns and domains after it. A default
    // of its own is written even when the domain has the same one: a parameter without it is one the
    // caller must give, and a column keeps it when the domain's changes.
    const bool parameter = role == Role::Parameter;
    if (parameter && !nullable)
        text += QStringLiteral(" NOT NULL");
    if (parameter)
        text += collate;
    if (!defaultValue.isEmpty())
        text += (parameter ? QStringLiteral(" = ") : QStringLiteral(" DEFAULT ")) + defaultValue;
    if (!parameter && !nullable)
        text += QStringLiteral(" NOT NULL");
    if (!check.isEmpty())
        text += QStringLiteral(" CHECK ") + check;
    if (!parameter)
        text += collate;
    return text;
}

QString TFldData::columnText() const {
    return quote(name) + QLatin1Char(' ') + typeText();
}

QString TFldData::renderedName() const {
    return quote(ownerName) + QLatin1Char('.') + quote(name);
}

QString TFldData::createText() const {
    return QStringLiteral("ALTER TABLE ") + quote(ownerName) + QStringLiteral(" ADD ") + columnText();
}

QString TFldData::dropText() const {
    return QStringLiteral("ALTER TABLE ") + quote(ownerName) + QStringLiteral(" DROP ") + quote(name);
}

int TFldData::scriptKind() const {
    return role == Role::Parameter ? out::ProcedureParameter : out::Column;
}

// Parameters of a function and of a procedure use different COMMENT ON words.
QString TFldData::descriptionWord() const {
    if (role != Role::Parameter)
        return QStringLiteral("COLUMN");
    return ownerObj && ownerObj->kind == DbKind::Function ? QStringLiteral("FUNCTION PARAMETER")
                                                          : QStringLiteral("PARAMETER");
}

// Unlike the base version this needs no description word check, because every role has a form.
QString TFldData::descriptionText() const {
    if (!owner)
        return {};
    const QString text = description.isEmpty() ? QStringLiteral("NULL") : quoteString(description);
    const bool inView = ownerObj && ownerObj->kind == DbKind::View;
    // A function's parameter has no DESCRIBE form.
    const bool functionParameter = ownerObj && ownerObj->kind == DbKind::Function;
    // Function parameters always use COMMENT ON. Other parameters and columns use DESCRIBE when
    // that mode is chosen.
    if (owner->options().UpdateDescriptionMode == TUpdateDescriptionMode::udDescribe && !functionParameter) {
        if (role == Role::Parameter)
            return QStringLiteral("DESCRIBE PARAMETER ") + quote(name) + QStringLiteral(" PROCEDURE ") +
                   quote(ownerName) + QStringLiteral("\r\n") + text;
        // A view's columns and a table's columns differ only in the word naming their owner.
        return QStringLiteral("DESCRIBE FIELD ") + quote(name) +
               (inView ? QStringLiteral(" VIEW ") : QStringLiteral(" TABLE ")) + quote(ownerName) +
               QStringLiteral("\r\n") + text;
    }
    return QStringLiteral("COMMENT ON ") + descriptionWord() + QLatin1Char(' ') + renderedName() +
           QStringLiteral(" IS\r\n") + text;
}

void TFldData::createPrerequisites() {
    // A column of a table that does not exist yet comes with its table.
    if (ownerObj && !ownerObj->present) {
        // The table's creation takes the place of walking this column's own dependencies.
        ownerObj->createWithDependencies();
        return;
    }
    TDbObj::createPrerequisites();
}

} // namespace qm::comparer
