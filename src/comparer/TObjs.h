#pragma once

#include "core/ConnectionValues.h"

#include "comparer/DbNaming.h"
#include "comparer/TDbObj.h"

#include <QString>
#include <map>
#include <memory>
#include <set>

namespace qm::comparer {

// Kinds a comparison (or a read) covers.
enum class TCompareObject {
    coDomain,
    coFunction,
    coGenerator,
    coException,
    coTable,
    coView,
    coProcedure,
    coTrigger,
    coIndex,
    coRole,
    coGrant,
    coRoleGrant,
    coUserGrant,
    coObjGrant,
    coPrimaryKey,
    coForeignKey,
    coUnique,
    coCheck,
    coRule,
    coDefault,
    coCtrDefault,
    coPackage,
    coDescription,
    coSequenceIncrement, // the steps of the sequences
    coPsqlFunction,      // functions written in PSQL
    coDatabaseTrigger,   // triggers on connect, disconnect and transaction events
    coDdlTrigger,        // triggers on metadata changes
};
// The last of the kinds above.
constexpr TCompareObject LastCompareObject = TCompareObject::coDdlTrigger;
using TCompareObjects = std::set<TCompareObject>;
TCompareObjects allCompareObjects();
// "coGrant" -> coGrant; false when the name is not one of them.
bool compareObjectFromName(const QString& name, TCompareObject& object);
// The names of all the kinds, in their order.
QStringList compareObjectNames();

enum class TUpdateDescriptionMode { udSysTables, udDescribe, udComment };

struct TIBCompareOptions {
    bool DbCharsetCompare = false;
    // On unless turned off: without it a column of another character set or collation is created in the
    // database's default set and collation, and the change goes unnoticed.
    bool FldCharsetCompare = true;
    TUpdateDescriptionMode UpdateDescriptionMode = TUpdateDescriptionMode::udSysTables;
    bool ModifySystemTables = false;
    bool GenerateCOMMIT = false;
    bool UseRECONNECT = true;
    bool AllowDataTypeConversion = false;
    bool UpdateFieldPosition = true;
    bool ExtractOnlyComparedObjects = true;
    bool IgnoreIBEObjects = true;
};

struct TConnectionOptions {
    QString DatabaseName;
    QString UserName = QStringLiteral("SYSDBA");
    QString Password;
    QString RoleName;
    QString ClientLibrary;

    // The program's connection value of these options (DatabaseName is a whole location).
    core::ConnectionValues values() const {
        core::ConnectionValues v;
        v.databasePath = DatabaseName;
        v.userName = UserName;
        v.password = Password;
        v.clientLibrary = ClientLibrary;
        v.role = RoleName;
        return v;
    }
};

// What the reader found out about the server and database, and how to write for it.
struct TDBServerOptions {
    int SQLDialect = 3;
    QString DBCharSet;
    TServerVersion SQLServerVersion = TServerVersion::st_FireBird_3x;
    QString ServerVersionText;
    int odsMajor = 0;
    int odsMinor = 0;
    int pageSize = 0;
    int cachePages = 0;
    bool forcedWrites = false;
    int sweepInterval = 0;
    bool readOnly = false;
    TIBCompareOptions CompareOptions;
};

// The objects of one database structure, one sorted list per kind, keyed by matching key.
class TObjs {
public:
    using List = std::map<QString, std::unique_ptr<TDbObj>>;

    TConnectionOptions ConnectionOptions;
    TDBServerOptions ServerOptions;
    QString Terminator = QStringLiteral(";");
    TCompareObjects ObjectSet = allCompareObjects();
    ScriptOut* Script = nullptr; // where the objects write their statements

    List domains, functions, triggers, procedures, tables, exceptions, generators, indexes, views, roles,
        grants, constraints, packages;

    // Adds the object to the list of its kind under its key (the owner becomes this collection). An object
    // of a kind without a list throws "Unknown DbObject to add (" + class + ")".
    TDbObj* add(std::unique_ptr<TDbObj> object);
    List& listOf(DbKind kind);
    const List& listOf(DbKind kind) const;
    TDbObj* find(DbKind kind, const QString& key) const;
    void clear();

    bool has(TCompareObject o) const { return ObjectSet.count(o) > 0; }
    int dialect() const { return ServerOptions.SQLDialect; }
    TServerVersion version() const { return ServerOptions.SQLServerVersion; }
    const TIBCompareOptions& options() const { return ServerOptions.CompareOptions; }
};

// A structure filled by the reader: its objects and where it came from.
struct TDBStructure {
    TObjs objs;
    void clear() { objs.clear(); }
};

} // namespace qm::comparer
