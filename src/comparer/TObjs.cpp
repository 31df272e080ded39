/*
 * Maps each comparison kind to its name and keeps one keyed list per kind of database object. The
 * name table must follow the enum's order, and the lookups run over indices 0 through
 * LastCompareObject. TObjs::add routes each object into the list that listOf gives for its kind.
 * It also points the object and its nested columns, fields or arguments back at the collection.
 */
#include "comparer/TObjs.h"

#include "comparer/TDbKinds.h"

#include <iterator>
#include <stdexcept>
#include <typeinfo>

namespace qm::comparer {

namespace {

// Index i names TCompareObject(i), so this order must match the enum's order.
const char* const CompareObjectNames[] = {
    "coDomain",       "coFunction",        "coGenerator",
    "coException",    "coTable",           "coView",
    "coProcedure",    "coTrigger",         "coIndex",
    "coRole",         "coGrant",           "coRoleGrant",
    "coUserGrant",    "coObjGrant",        "coPrimaryKey",
    "coForeignKey",   "coUnique",          "coCheck",
    "coRule",         "coDefault",         "coCtrDefault",
    "coPackage",      "coDescription",     "coSequenceIncrement",
    "coPsqlFunction", "coDatabaseTrigger", "coDdlTrigger",
};
// Catches a missing or extra name, but not a wrong order.
static_assert(std::size(CompareObjectNames) == size_t(LastCompareObject) + 1);

} // namespace

TCompareObjects allCompareObjects() {
    TCompareObjects all;
    for (int i = 0; i <= int(LastCompareObject); ++i)
        all.insert(TCompareObject(i));
    return all;
}

// The match is exact and case-sensitive. object is left unchanged when no name matches.
bool compareObjectFromName(const QString& name, TCompareObject& object) {
    for (int i = 0; i <= int(LastCompareObject); ++i)
        if (name == QLatin1String(CompareObjectNames[i])) {
            object = TCompareObject(i);
            return true;
        }
    return false;
}

QStringList compareObjectNames() {
    QStringList names;
    for (const char* name : CompareObjectNames)
        names << QLatin1String(name);
    return names;
}

TObjs::List& TObjs::listOf(DbKind kind) {
    // The non-const overload reuses the const switch and casts the result back.
    return const_cast<List&>(std::as_const(*this).listOf(kind));
}

const TObjs::List& TObjs::listOf(DbKind kind) const {
    switch (kind) {
    case DbKind::Domain:
        return domains;
    case DbKind::Table:
        return tables;
    case DbKind::View:
        return views;
    case DbKind::Index:
        return indexes;
    case DbKind::Procedure:
        return procedures;
    case DbKind::Trigger:
        return triggers;
    case DbKind::Generator:
        return generators;
    case DbKind::Exception:
        return exceptions;
    case DbKind::Function:
        return functions;
    case DbKind::Role:
        return roles;
    case DbKind::Grant:
        return grants;
    case DbKind::Constraint:
        return constraints;
    case DbKind::Package:
        return packages;
    default:
        // Kinds without a list, such as Column, throw here, from find as well as from add.
        throw std::invalid_argument("no list for this kind");
    }
}

TDbObj* TObjs::add(std::unique_ptr<TDbObj> object) {
    if (object->kind == DbKind::Column) {
        TDbObj& o = *object;
        // The message names the object's dynamic class.
        throw std::invalid_argument(QStringLiteral("Unknown DbObject to add (%1)")
                                        .arg(QString::fromLatin1(typeid(o).name()))
                                        .toStdString());
    }
    object->owner = this;
    if (object->kind == DbKind::Table || object->kind == DbKind::View)
        for (auto& c : static_cast<TRelation*>(object.get())->columns)
            c->owner = this;
    if (object->kind == DbKind::Domain)
        static_cast<TDmnData*>(object.get())->fld.owner = this;
    if (object->kind == DbKind::Procedure) {
        auto* p = static_cast<TPrcData*>(object.get());
        for (auto* list : {&p->inputs, &p->outputs})
            for (auto& f : *list) {
                f->owner = this;
                // Procedure fields also get the procedure itself as ownerObj.
                f->ownerObj = p;
            }
    }
    if (object->kind == DbKind::Function) {
        auto* f = static_cast<TUdfData*>(object.get());
        for (auto& a : f->arguments)
            a->owner = this;
        if (f->returnArgument)
            f->returnArgument->owner = this;
    }
    List& list = listOf(object->kind);
    const QString k = object->key();
    // An object with an existing key replaces the old one, which is destroyed. The returned
    // pointer refers to the stored object.
    auto& slot = list[k];
    slot = std::move(object);
    return slot.get();
}

TDbObj* TObjs::find(DbKind kind, const QString& key) const {
    const List& list = listOf(kind);
    const auto it = list.find(key);
    return it == list.end() ? nullptr : it->second.get();
}

void TObjs::clear() {
    for (List* l : {&domains, &functions, &triggers, &procedures, &tables, &exceptions, &generators, &indexes,
                    &views, &roles, &grants, &constraints, &packages})
        l->clear();
    // Dialect, server version and compare options are kept, and the other server facts are reset.
    // Connection options, Terminator and ObjectSet are left as they are.
    ServerOptions = TDBServerOptions{
        ServerOptions.SQLDialect,    {}, ServerOptions.SQLServerVersion, {}, 0, 0, 0, 0, false, 0, false,
        ServerOptions.CompareOptions};
}

} // namespace qm::comparer
