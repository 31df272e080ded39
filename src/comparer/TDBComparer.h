#pragma once

#include "comparer/ScriptOut.h"
#include "comparer/TCustomSQLExec.h"
#include "comparer/TObjs.h"

#include <functional>

namespace qm::comparer {

class TIBDBExtract;
class TTblData;
class TFldData;
class TDmnData;
class TPrcData;

enum class TDatabaseType { dbInterBase };

struct TIBComparerOptions {
    // The server the script is written for. A target that reports Firebird 3 or later is written for
    // st_FireBird_3x whatever this says.
    TServerVersion SQLServerVersion = TServerVersion::st_FireBird_15;
    TIBCompareOptions IBCompareOptions;
};

// Compares a master and a target structure and writes the statements that turn the target into the
// master, in an order that respects dependencies.
class TDBComparer {
public:
    TDatabaseType DatabaseType = TDatabaseType::dbInterBase;
    TCompareObjects CompareObjects = allCompareObjects();
    TDBStructure* DBStructureMaster = nullptr;
    TDBStructure* DBStructureTarget = nullptr;
    // Readers the comparer can run itself (Extract).
    TIBDBExtract* ExtractorMaster = nullptr;
    TIBDBExtract* ExtractorTarget = nullptr;
    // The script engine that receives the statements (its list is replaced by every comparison); when
    // none is given they stay in the comparer's own list.
    TCustomSQLExec* SQLExec = nullptr;
    TIBComparerOptions IBServerOptions;
    bool ShowFullLog = true;
    QString Name = QStringLiteral("DBComparer");

    std::function<void(const QString&)> OnLogNextLine;
    std::function<void(const QString&)> OnErrorMessage;
    std::function<void(int, int)> OnProgressUpdate;
    std::function<void()> OnBeforeCompare;
    std::function<void()> OnAfterCompare;
    std::function<void()> OnBeforeExtract;
    std::function<void()> OnAfterExtract;
    std::function<void()> OnBeforeExtractTarget;
    std::function<void()> OnAfterExtractTarget;
    std::function<void()> OnBeforeExtractMaster;
    std::function<void()> OnAfterExtractMaster;

    // Runs the readers into the structures (the target first), each reading only the compared kinds
    // with ExtractOnlyComparedObjects; false when something is missing or a read failed.
    bool Extract();

    // Fills the script; false when a structure is missing (reported).
    bool Compare();
    // The statements of the last comparison.
    const ScriptBuffer& statements() const { return m_own; }
    ScriptOut& script() { return m_own; }
    // Copies the statements of the last comparison, with the target's options, into a script engine.
    void transferTo(TCustomSQLExec& engine) const;
    // The version the last comparison wrote for.
    TServerVersion effectiveVersion() const { return m_version; }

private:
    class Group;
    bool has(TCompareObject o) const { return CompareObjects.count(o) > 0; }
    bool hasConstraints() const;
    bool newServer() const;
    bool fb3() const { return m_version == TServerVersion::st_FireBird_3x; }
    const TIBCompareOptions& options() const { return IBServerOptions.IBCompareOptions; }
    void log(const QString& line);
    void error(const QString& text);
    void add(const QString& text, int type = out::Sql, int action = out::Alter, int kind = out::NoKind,
             const QString& name = {}, const QString& second = {});
    void comment(const QString& text);
    // A comment on a difference the script does not change: what differs and why.
    void differenceComment(const QString& text);
    void ensureUsed(TDbObj* o);

    void match();
    void header();
    void databaseCharset();
    void reconnect();
    void dropConstraints();
    // Which objects of a list a step handles (none given: all).
    using Filter = std::function<bool(const TDBComparer&, const TDbObj*)>;
    void createMissing(TObjs::List& masterList, const QString& banner, const Filter& only = {});
    void dropMissing(TObjs::List& targetList, const QString& banner, const Filter& only = {});
    static bool tableTrigger(const TDBComparer&, const TDbObj* o);
    static bool comparedTriggerOutsideTables(const TDBComparer& c, const TDbObj* o);
    void setAsideTriggersOutsideTables();
    void createTriggersOutsideTables();
    // External or PSQL functions: both live in the functions list.
    bool hasFunctions() const {
        return has(TCompareObject::coFunction) || has(TCompareObject::coPsqlFunction);
    }
    void describeChanged(TDbObj* m, TDbObj* t);
    void emptyTriggersBeforeDrop();
    void dropProcedures();
    void alterFunctions();
    void alterDomains();
    void alterDomain(TDmnData* m, TDmnData* t);
    void createColumns();
    void alterTables();
    void alterColumn(TTblData* table, TFldData* m, TFldData* t);
    void typeConversion(TTblData* table, TFldData* m, TFldData* t, bool systemTable);
    void systemTableConversion(TTblData* table, TFldData* m, TFldData* t);
    static QString fieldWhere(const TTblData* table, const TFldData* column);
    void dropColumnsAndTables();
    void alterViews();
    void indexes();
    void exceptions();
    void createConstraints();
    void procedures();
    void alterTriggers(const QString& banner, const Filter& only);
    void packages();
    void restoreFunctions();
    void generators();
    void positions();
    void roles();
    void grants();

    ScriptBuffer m_own;
    TObjs* m_master = nullptr;
    TObjs* m_target = nullptr;
    TServerVersion m_version = TServerVersion::st_FireBird_3x;
};

// Whether M's type holds T's values: 1 wider, 0 the same, -1 narrower or not comparable.
int wideningTest(const TFldData& m, const TFldData& t);

} // namespace qm::comparer
