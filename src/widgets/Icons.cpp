/*
 * Hands out icons from the compiled-in resources: named loads each file once into a cache keyed by
 * name, registering the resources first, and node turns a level index into one of those names.
 */
#include "widgets/Icons.h"

#include <QHash>
#include <iterator>

static void initQuillmarshResources() {
    Q_INIT_RESOURCE(quillmarsh);
}

namespace qm::widgets::icons {

void initResources() {
    static bool done = false;
    if (!done) {
        initQuillmarshResources();
        done = true;
    }
}

QIcon named(const QString& name) {
    static QHash<QString, QIcon> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        initResources();
        // A miss builds the path from the name, so "tables" gives ":/icons/tables.svg", and later
        // calls return the cached icon.
        it = cache.insert(name, QIcon(QStringLiteral(":/icons/") + name + QStringLiteral(".svg")));
    }
    return *it;
}

QIcon node(int index) {
    static const char* const files[] = {"database",   "domains",    "tables",        "views",  "procedures",
                                        "triggers",   "generators", "udfs",          "roles",  "indexes",
                                        "exceptions", "sql-editor", "query-builder", "script", "grants",
                                        "window",     "functions",  "packages"};
    // Out-of-range indexes, such as -1 or 18, give a null icon.
    if (index < 0 || index >= int(std::size(files)))
        return {};
    return named(QLatin1String(files[index]));
}

} // namespace qm::widgets::icons
