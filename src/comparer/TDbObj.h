#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qm::comparer {

class TDbObj;
class TObjs;
class ScriptOut;

// Object kinds of the model (the kind byte).
enum class DbKind : uint8_t {
    Domain = 100,
    Table = 101,
    Column = 102,
    View = 103,
    Index = 104,
    Procedure = 105,
    Trigger = 106,
    Generator = 107,
    Exception = 108,
    Function = 109,
    Role = 110,
    Grant = 111,
    Constraint = 121,
};

// One dependency: the object used (or using), active until handled in the current comparison; for a
// reference to a column of a table, the column name.
struct TDependObj {
    TDbObj* obj = nullptr;
    bool active = true;
    QString column;
};

// One object of a database structure: name, description, counterpart in the other structure,
// dependencies both ways, whether it exists in the database the script is building, and its texts.
class TDbObj {
public:
    TDbObj(DbKind kind, const QString& name) : kind(kind), name(name) {}
    virtual ~TDbObj() = default;
    TDbObj(const TDbObj&) = delete;
    TDbObj& operator=(const TDbObj&) = delete;

    DbKind kind;
    QString name;
    QString description;
    QString source;
    QString systemName;
    TDbObj* counterpart = nullptr;
    TObjs* owner = nullptr;
    bool present = true;
    // A target body already replaced by the master's: what the old body used no longer matters.
    bool bodyReplaced = false;
    std::vector<TDependObj> dependsOn;
    std::vector<TDependObj> usedBy;

    bool isPresent() const { return present; }
    // Also sets the counterpart's flag: both stand for the same object of the database being built.
    void setPresent(bool value);

    virtual QString renderedName() const { return quote(name); }
    virtual QString createText() const = 0;
    virtual QString fullCreateText() const { return createText(); }
    virtual void createWithDependencies();
    virtual void dropWithDependencies();
    virtual void handleDependentsBeforeDrop();
    virtual void afterDrop() {}
    virtual void createPrerequisites();
    virtual void afterCreate() {}
    virtual QString creatingText() const { return createText(); }
    virtual QString dropText() const = 0;
    virtual QString alterText() const { return comment(QStringLiteral("Alter ") + name); }
    QString cachedCreateText() const { return m_cachedCreate.isEmpty() ? createText() : m_cachedCreate; }
    void cacheCreateText() { m_cachedCreate = createText(); }
    static QString comment(const QString& text) {
        return QStringLiteral("/* ") + text + QStringLiteral(" */");
    }
    QString quote(const QString& identifier) const;
    // The description statement text in the structure's description mode (empty: none).
    virtual QString descriptionText() const;
    virtual QString key() const { return name; }

    // Statement codes: the kind code of the script list, the statement type used to create.
    virtual int scriptKind() const = 0;
    virtual int createType() const;
    // The word COMMENT ON and DESCRIBE use for the kind.
    virtual QString descriptionWord() const { return {}; }

    ScriptOut& script() const;
    void addDescriptionStatement();
    void addDependency(TDbObj* used, const QString& column = {});

protected:
    void addCreateStatement(const QString& text, int type, int action);

private:
    QString m_cachedCreate;
    bool m_creating = false;
};

// A column of a table or view, a parameter of a procedure, an argument of an external function, or the
// description of a domain.
class TFldData : public TDbObj {
public:
    enum class Role { Column, Parameter, Argument, DomainType };
    TFldData(const QString& name, Role role) : TDbObj(DbKind::Column, name), role(role) {}

    Role role;
    QString ownerName; // table, view or procedure
    TDbObj* ownerObj = nullptr;
    QString domain;      // user domain; empty when system-generated
    QString fieldSource; // the RDB$FIELDS entry as read
    int type = 0;        // RDB$FIELD_TYPE
    int length = 0;      // bytes
    int charLength = 0;  // characters
    int precision = 0;
    int scale = 0;
    int subType = 0;
    int segmentSize = 0;
    std::vector<std::pair<int, int>> dimensions;
    QString charset;
    QString collation;
    QString defaultValue;
    bool nullable = true;
    QString check;    // domains
    QString computed; // computed-by expression, with its parentheses
    int position = 0;
    int paramKind = 0;   // 0 input, 1 output
    bool typeOf = false; // a parameter declared TYPE OF its domain
    int mechanism = 0;   // arguments: 0 by value, 1 by reference, 2 by descriptor, -1 FREE_IT
    int argPosition = 0;

    // The type text: domain name, COMPUTED BY, or the SQL type with its clauses.
    QString typeText(bool withDomain = true) const;
    // The bare SQL type (name with length, precision or sub-type), without the other clauses.
    QString sqlType() const;
    // Name, a blank, the type text.
    QString columnText() const;
    bool isComputed() const { return !computed.isEmpty(); }
    bool isString() const { return type == 14 || type == 37 || type == 40; }
    bool isBlob() const { return type == 261; }

    QString renderedName() const override;
    QString createText() const override;
    QString dropText() const override;
    int scriptKind() const override;
    QString descriptionWord() const override;
    QString descriptionText() const override;
    void createPrerequisites() override;
    void handleDependentsBeforeDrop() override;
};

// SQL type name of a system-table type description.
QString sqlTypeName(int type, int subType, int charLength, int precision, int scale, int dialect);

} // namespace qm::comparer
