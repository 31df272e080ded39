/*
 * Supplies the one grid environment every grid shares: a static instance answers setting lookups
 * from the home's Config.ini and message lookups from the current language's messages.
 */
#include "core/ProgramGridEnvironment.h"

#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"

namespace qm::core {

namespace {

class ProgramGridEnvironment : public GridEnvironment {
public:
    QString setting(const QString& section, const QString& key) const override {
        // The file is opened anew on each lookup, so a change written to it meanwhile is seen.
        return IniFile(home::configPath()).value(section, key);
    }
    QString message(int number) const override { return lang().ReadMessage(number); }
};

} // namespace

const GridEnvironment& programGridEnvironment() {
    static const ProgramGridEnvironment environment;
    return environment;
}

} // namespace qm::core
