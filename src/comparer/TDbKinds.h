#pragma once

#include "comparer/TDbObj.h"
#include "comparer/TObjs.h"

#include <memory>
#include <vector>

namespace qm::comparer {

class TDmnData : public TDbObj {
public:
    explicit TDmnData(const QString& name)
        : TDbObj(DbKind::Domain, name), fld(name, TFldData::Role::DomainType) {}
    TFldData fld;
    QString createText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    QString descriptionWord() const override { return QStringLiteral("DOMAIN"); }
};

// Shared by tables and views: the ordered columns.
class TRelation : public TDbObj {
public:
    using TDbObj::TDbObj;
    std::vector<std::unique_ptr<TFldData>> columns;
    TFldData* column(const QString& name) const;
    TFldData* addColumn(std::unique_ptr<TFldData> column);
    void setColumnsPresent(bool value);
};

class TTblData : public TRelation {
public:
    enum class Temporary { No, DeleteRows, PreserveRows };
    explicit TTblData(const QString& name) : TRelation(DbKind::Table, name) {}
    QString externalFile;
    Temporary temporary = Temporary::No;
    bool withoutComputed = false;

    QString createText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    QString descriptionWord() const override { return QStringLiteral("TABLE"); }
    void createPrerequisites() override;
    void afterCreate() override;
    // Adds every computed column not yet present whose prerequisites are present.
    void addComputedColumns();
};

class TViwData : public TRelation {
public:
    explicit TViwData(const QString& name) : TRelation(DbKind::View, name) {}
    bool withCheckOption = false;
    QString readSource; // the source as read, to restore after a comparison changed it

    QString createText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    QString descriptionWord() const override { return QStringLiteral("VIEW"); }
};

class TPrcData : public TDbObj {
public:
    explicit TPrcData(const QString& name) : TDbObj(DbKind::Procedure, name) {}
    std::vector<std::unique_ptr<TFldData>> inputs;
    std::vector<std::unique_ptr<TFldData>> outputs;
    QString readSource;
    QString engine;           // an external engine (UDR): the source is then its EXTERNAL NAME clause
    bool emptied = false;     // altered to an empty body in the current script
    bool headAltered = false; // given the master's parameter list in the current script

    bool isExternal() const { return !engine.isEmpty(); }
    QString head(const QString& verb) const;
    // The head and the body: AS and the PSQL body, or the EXTERNAL NAME clause.
    QString routineText(const QString& verb) const;
    QString parameterList() const;
    bool isEmptyBody() const;
    QString createText() const override;
    QString emptyText(const QString& verb) const;
    QString alterText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    int createType() const override;
    QString descriptionWord() const override { return QStringLiteral("PROCEDURE"); }
    void createPrerequisites() override;
    void createWithDependencies() override;
    void handleDependentsBeforeDrop() override;
    // Adds the ALTER to an empty body (when not empty already).
    void addEmptyBody(const QString& logAction = {});
    TFldData* parameter(const QString& name) const;
};

class TTrgData : public TDbObj {
public:
    // What a trigger fires on: changes of a table's rows, connections and transactions, metadata changes.
    enum class Scope { Table, Database, Ddl };
    explicit TTrgData(const QString& name) : TDbObj(DbKind::Trigger, name) {}
    QString table;
    bool before = true;
    qint64 type = 1; // RDB$TRIGGER_TYPE
    int position = 0;
    bool active = true;
    QString readSource;
    bool emptied = false;
    bool setAside = false; // made inactive at the start of the current script, to be replaced at its end

    Scope scope() const;
    // The kind of the comparison that covers the trigger.
    TCompareObject compareObject() const;
    QString eventsText() const;
    // Activity, type and position clauses; those of an ALTER name no events outside tables.
    QString headerText(bool forAlter = false) const;
    QString createText() const override;
    QString alterText() const override;
    QString emptyText() const;
    QString dropText() const override;
    int scriptKind() const override;
    int createType() const override;
    QString descriptionWord() const override { return QStringLiteral("TRIGGER"); }
    void addEmptyBody(int action);
};

class TIdxData : public TDbObj {
public:
    explicit TIdxData(const QString& name) : TDbObj(DbKind::Index, name) {}
    QString table;
    bool unique = false;
    bool descending = false;
    bool active = true;
    QString expression;
    QStringList segments;

    QString createText() const override;
    QString dropText() const override;
    QString activationText(bool activeState) const;
    int scriptKind() const override;
    QString descriptionWord() const override { return QStringLiteral("INDEX"); }
    void createWithDependencies() override;
};

class TCtrData : public TDbObj {
public:
    enum Type { PrimaryKey = 0, Unique = 1, ForeignKey = 2, Check = 3 };
    explicit TCtrData(const QString& name) : TDbObj(DbKind::Constraint, name) {}
    QString table;
    int ctype = PrimaryKey;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString updateRule;
    QString deleteRule;
    QString indexName;
    bool indexDescending = false;
    QString check; // the condition with its parentheses

    QString definition(bool dialect1) const;
    QString createText() const override;
    QString dropText() const override;
    QString key() const override;
    int scriptKind() const override;
};

class TGnrData : public TDbObj {
public:
    explicit TGnrData(const QString& name) : TDbObj(DbKind::Generator, name) {}
    int increment = 1;     // the step of NEXT VALUE FOR
    qint64 startValue = 0; // START WITH (Firebird 3)
    QString createText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    QString descriptionWord() const override { return QStringLiteral("GENERATOR"); }
};

class TExcData : public TDbObj {
public:
    explicit TExcData(const QString& name) : TDbObj(DbKind::Exception, name) {}
    QString message;
    QString createText() const override;
    QString alterText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    QString descriptionWord() const override { return QStringLiteral("EXCEPTION"); }
};

class TUdfData : public TDbObj {
public:
    explicit TUdfData(const QString& name) : TDbObj(DbKind::Function, name) {}
    QString entryPoint;
    QString moduleName;
    std::vector<std::unique_ptr<TFldData>> arguments;
    std::unique_ptr<TFldData> returnArgument;
    int returnPosition = 0; // non-zero: RETURNS PARAMETER n
    bool freeIt = false;

    QString createText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    QString descriptionWord() const override;
};

// A function written in PSQL: created with its parameters and body, never declared as external.
class TPsqlFncData : public TUdfData {
public:
    explicit TPsqlFncData(const QString& name) : TUdfData(name) {}
    QString readSource;
    QString engine; // an external engine (UDR): the source is then its EXTERNAL NAME clause
    bool deterministic = false;
    bool emptied = false; // its body is (or is about to be) the empty one in the current script

    bool isExternal() const { return !engine.isEmpty(); }
    // The verb, the name, the parameters, the return type and DETERMINISTIC, ending with AS.
    QString head(const QString& verb) const;
    // The head and the body: AS and the PSQL body, or the EXTERNAL NAME clause.
    QString routineText(const QString& verb) const;
    // The parameters and the return type: what callers depend on.
    QString signature() const;
    QString createText() const override;
    QString alterText() const override;
    QString emptyText(const QString& verb) const;
    QString dropText() const override;
    int scriptKind() const override;
    int createType() const override;
    QString descriptionWord() const override { return QStringLiteral("FUNCTION"); }
    // Created whole when everything its body uses exists already, else with an empty body that is
    // replaced once the rest of the structure is there.
    void createWithDependencies() override;
    // Adds the ALTER to an empty body (when not emptied already).
    void addEmptyBody();
};

// A package: its header (the routines it offers) and its body (their code), both as read after AS.
class TPkgData : public TDbObj {
public:
    explicit TPkgData(const QString& name) : TDbObj(DbKind::Package, name) {}
    QString body;               // empty: the package has no body
    bool bodyDropped = false;   // its body is dropped in the current script
    bool headerAltered = false; // given the master's header in the current script
    // What the header's routines name in their parameters (domains, tables of TYPE OF COLUMN): these
    // cannot go while the header names them.
    std::vector<TDbObj*> headerUses;

    QString createText() const override;
    QString alterText() const override;
    QString bodyText(const QString& verb) const; // CREATE or RECREATE
    QString dropBodyText() const;
    QString dropText() const override;
    int scriptKind() const override;
    int createType() const override;
    QString descriptionWord() const override { return QStringLiteral("PACKAGE"); }
    void createWithDependencies() override;
    // Drops the body (the header and what calls it stay), so that what the body uses can go.
    void addDropBody();
    // Gives the package the master's header (its counterpart's), so that what only the old header
    // names can go; the body is written again later.
    void addMasterHeader();
};

class TRolData : public TDbObj {
public:
    explicit TRolData(const QString& name) : TDbObj(DbKind::Role, name) {}
    QString roleOwner;
    QString createText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    QString descriptionWord() const override { return QStringLiteral("ROLE"); }
};

class TGntData : public TDbObj {
public:
    enum class GranteeKind { User, Role, Procedure, Trigger, View, Function, Package };
    explicit TGntData(const QString& name) : TDbObj(DbKind::Grant, name) {}
    QString grantee;
    GranteeKind granteeKind = GranteeKind::User;
    QString grantor;
    QString object;
    int objectType = 0; // RDB$OBJECT_TYPE: 5 procedure, 15 function, 18 package, else a table or view
    QString column;
    QString privileges; // letters S I U D R X M, in the order read
    bool option = false;

    QString privilegeText() const;
    QString objectText() const;
    QString createText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    // The key a grant is read under: grantee, object, column and option.
    static QString makeKey(const QString& grantee, const QString& object, const QString& column, bool option);
};

} // namespace qm::comparer
