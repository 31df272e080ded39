#pragma once

#include "comparer/TObjs.h"

#include <QString>
#include <functional>

namespace fb {
class Attachment;
}

namespace qm::comparer {

// What the server offers; found by the first statement of a read.
struct TServerCapabilities {
    bool fieldPrecision = false;
    bool relationType = false;
    bool generatorDescription = false;
    bool roleDescription = false;
    bool roleSystemFlag = false;
    bool roles = false;
    bool refRules = false;
    bool argumentPrecision = false;
    bool generatorIncrement = false; // sequences with a step of their own
};

// Reads the user-defined objects of one Firebird database into a structure, each kind with one
// statement, and links the objects that depend on each other.
class TIBDBExtract {
public:
    TConnectionOptions Connection; // where to read from
    bool HasConnection = true;     // false: no connection was given
    TDBStructure* DBStructure = nullptr;
    bool ShowFullLog = true;
    TCompareObjects ObjectSet = allCompareObjects();
    bool IgnoreIBEObjects = true;

    std::function<void(const QString&)> OnLogNextLine;
    std::function<void(int position, int maximum)> OnProgressUpdate;
    std::function<void(const QString&)> OnErrorMessage;

    // Reads the database; false after an error (reported through OnErrorMessage).
    bool Extract();
    const TServerCapabilities& capabilities() const { return m_caps; }

private:
    class Reader;
    void log(const QString& line) const;
    void error(const QString& text) const;
    void progress(int position) const;
    void logObject(const QString& name) const;
    bool has(TCompareObject o) const { return ObjectSet.count(o) > 0; }
    bool hasConstraints() const;
    QString ibe(const QString& column) const;

    void readCapabilities(Reader& r);
    void readFunctions(Reader& r);
    void readDimensions(Reader& r);
    void readDomains(Reader& r);
    void readRelations(Reader& r);
    void readColumns(Reader& r);
    void readPsqlFunctions(Reader& r);
    std::unique_ptr<TFldData> readParameter(const auto& row, int at, TDbObj* routine);
    void readGenerators(Reader& r);
    void readProcedures(Reader& r);
    void readTriggers(Reader& r);
    void readPackages(Reader& r);
    void readSegments(Reader& r);
    void readIndexes(Reader& r);
    void readExceptions(Reader& r);
    void readKeys(Reader& r);
    void readChecks(Reader& r);
    void readRoles(Reader& r);
    void readGrants(Reader& r);
    void readDependencies(Reader& r);
    void linkStructure();

    TServerCapabilities m_caps;
    TObjs* m_objs = nullptr;
    std::map<QString, std::vector<std::pair<int, int>>> m_dimensions;
    std::map<QString, QStringList> m_segments;
    std::map<QString, TFldData*> m_columnsBySource;
    std::map<QString, TDbObj*> m_checksByTrigger;
};

// A text read from the system tables without a leading keyword (case-insensitive), trimmed.
QString stripLeadingWord(const QString& text, const QString& word);

} // namespace qm::comparer
