#pragma once

// The employee example as a fresh database (built by isql-fb from the fixture), with one more table
// whose names need quotes.
#include "comparer/IsqlOracle.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <memory>

namespace qm::test {

// Makes <dir>/employee.fdb; the error text, empty on success.
inline QString makeEmployeeDb(const QTemporaryDir& dir, QString* path) {
    *path = dir.filePath(QStringLiteral("employee.fdb"));
    QString error = isqlCreateDatabase(*path, QStringLiteral("NONE"));
    if (!error.isEmpty())
        return error;
    error = runIsql({"-q", "-b", "-ch", "UTF8", "-user", "SYSDBA", "-i",
                     QStringLiteral(QM_SOURCE_DIR "/tests/objects/fixtures/employee.sql"), *path},
                    {});
    if (!error.isEmpty())
        return error;
    return runIsql({"-q", "-b", "-user", "SYSDBA", *path},
                   "CREATE TABLE \"Order Lines\" (ID INTEGER, \"Qty\" INTEGER, PARENT INTEGER);\n"
                   "COMMIT;\nINSERT INTO \"Order Lines\" VALUES (1, 5, NULL);\n"
                   "INSERT INTO \"Order Lines\" VALUES (2, 7, 1);\nCOMMIT;\n");
}

} // namespace qm::test
