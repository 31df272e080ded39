#include "comparer/SchemaScript.h"

#include "comparer/TCustomSQLExec.h"
#include "comparer/TDBComparer.h"
#include "comparer/TIBDBExtract.h"

namespace qm::comparer {

bool writeSchemaScript(const TConnectionOptions& connection, QString& script, QStringList& errors) {
    TDBStructure source;
    TIBDBExtract reader;
    reader.Connection = connection;
    reader.DBStructure = &source;
    reader.ShowFullLog = false;
    bool failed = false;
    reader.OnErrorMessage = [&](const QString& text) {
        // A column whose domain was not read is reported but read all the same.
        if (!text.startsWith(QLatin1String("Domain: ")))
            failed = true;
        errors << text;
    };
    if (!reader.Extract() || failed)
        return false;
    // An empty database like the source: same dialect, character set and server, and no name, so that
    // the script connects to nothing.
    TDBStructure empty;
    empty.objs.ServerOptions = source.objs.ServerOptions;
    TDBComparer comparer;
    comparer.DBStructureMaster = &source;
    comparer.DBStructureTarget = &empty;
    comparer.OnErrorMessage = [&](const QString& text) {
        failed = true;
        errors << text;
    };
    try {
        if (!comparer.Compare() || failed)
            return false;
    } catch (const std::exception& e) {
        errors << QString::fromUtf8(e.what());
        return false;
    }
    TCustomSQLExec engine;
    comparer.transferTo(engine);
    QStringList lines;
    engine.Render(lines, false);
    script = lines.join(u'\n') + u'\n';
    return true;
}

} // namespace qm::comparer
