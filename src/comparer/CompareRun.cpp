#include "comparer/CompareRun.h"

#include "comparer/TCustomSQLExec.h"
#include "comparer/TDBComparer.h"
#include "comparer/TIBDBExtract.h"

namespace qm::comparer {

namespace {

// Thrown from the callbacks to leave the readers and the comparer when the run is cancelled; not a
// std::exception, so that their own error handling lets it through.
struct Cancelled {};

} // namespace

void CompareRun::log(const QString& line) {
    if (m_cancelled)
        throw Cancelled{};
    if (onLog)
        onLog(line);
}

void CompareRun::step(int percent) {
    if (m_cancelled)
        throw Cancelled{};
    if (onProgress)
        onProgress(percent);
}

CompareRunResult CompareRun::run() {
    CompareRunResult result;
    auto reportError = [&](const QString& text) {
        result.errors << text;
        if (onError)
            onError(text);
    };
    // Each reader fills its share of the progress: the master 0-45, the target 45-90.
    auto read = [&](const TConnectionOptions& connection, TDBStructure& structure, int from) {
        TIBDBExtract reader;
        reader.Connection = connection;
        reader.DBStructure = &structure;
        reader.OnLogNextLine = [this](const QString& line) { log(line); };
        reader.OnErrorMessage = reportError;
        reader.OnProgressUpdate = [this, from](int position, int maximum) {
            step(from + (maximum > 0 ? position * 45 / maximum : 0));
        };
        // A failed read is reported and the comparison goes on with what was read.
        reader.Extract();
    };
    try {
        TDBStructure masterStructure;
        TDBStructure targetStructure;
        log(QStringLiteral("Extraindo base de dados 'fonte' ") + masterText);
        read(master, masterStructure, 0);
        log(QStringLiteral("Extraindo base de dados alvo ") + targetText);
        read(target, targetStructure, 45);
        log(QStringLiteral("Comparando Bases de Dados..."));
        step(90);
        TDBComparer comparer;
        comparer.DatabaseType = TDatabaseType::dbInterBase;
        comparer.CompareObjects = kinds;
        comparer.DBStructureMaster = &masterStructure;
        comparer.DBStructureTarget = &targetStructure;
        comparer.OnLogNextLine = [this](const QString& line) { log(line); };
        comparer.OnErrorMessage = reportError;
        try {
            comparer.Compare();
        } catch (const std::exception& e) {
            reportError(QString::fromUtf8(e.what()));
        }
        TCustomSQLExec engine;
        comparer.transferTo(engine);
        QStringList lines;
        engine.Render(lines, true);
        result.script = lines.join(u'\n');
        result.hasWork = comparer.statements().hasWork();
        result.differs = comparer.statements().hasDifferences();
        for (const OutStatement& st : comparer.statements().statements())
            if (StmtType::isExecutable(st.type) || st.difference)
                result.differences << st.text.trimmed();
        step(100);
    } catch (const Cancelled&) {
        result = {};
        result.cancelled = true;
    }
    return result;
}

} // namespace qm::comparer
