#pragma once

#include <QIcon>
#include <QString>

namespace qm::widgets::icons {

// Makes the program's compiled-in resources (icons, splash picture) available; call once in main()
// and in tests, as the resources live in a static library.
void initResources();

// The eleven explorer levels: 0 database, 1 domains, 2 tables, 3 views, 4 procedures, 5 triggers,
// 6 generators, 7 UDFs, 8 roles, 9 indexes, 10 exceptions.
// Window-bar pictures of tool windows follow: 11 SQL editor, 12 query builder, 13 script executor,
// 14 grant manager, 15 any other window; then the levels that came later: 16 functions, 17 packages.
constexpr int NodeCount = 11;
constexpr int SqlEditorImage = 11, QueryBuilderImage = 12, ScriptImage = 13, GrantsImage = 14,
              WindowImage = 15;
QIcon node(int index);
// A tool icon by its file name without extension ("db-connect").
QIcon named(const QString& name);

} // namespace qm::widgets::icons
