/*
 * Turns the event bits of a DDL trigger's type into statement names, testing each bit from 1
 * upward against a table indexed by bit number.
 */
#include "core/DdlTriggerEvents.h"

#include <iterator>

namespace qm::core {

namespace {

// The metadata change each bit stands for (empty: no event).
const char* const DdlEvents[] = {
    "",
    "CREATE TABLE",
    "ALTER TABLE",
    "DROP TABLE",
    "CREATE PROCEDURE",
    "ALTER PROCEDURE",
    "DROP PROCEDURE",
    "CREATE FUNCTION",
    "ALTER FUNCTION",
    "DROP FUNCTION",
    "CREATE TRIGGER",
    "ALTER TRIGGER",
    "DROP TRIGGER",
    "",
    "",
    "",
    "CREATE EXCEPTION",
    "ALTER EXCEPTION",
    "DROP EXCEPTION",
    "CREATE VIEW",
    "ALTER VIEW",
    "DROP VIEW",
    "CREATE DOMAIN",
    "ALTER DOMAIN",
    "DROP DOMAIN",
    "CREATE ROLE",
    "ALTER ROLE",
    "DROP ROLE",
    "CREATE INDEX",
    "ALTER INDEX",
    "DROP INDEX",
    "CREATE SEQUENCE",
    "ALTER SEQUENCE",
    "DROP SEQUENCE",
    "CREATE USER",
    "ALTER USER",
    "DROP USER",
    "CREATE COLLATION",
    "DROP COLLATION",
    "ALTER CHARACTER SET",
    "CREATE PACKAGE",
    "ALTER PACKAGE",
    "DROP PACKAGE",
    "CREATE PACKAGE BODY",
    "DROP PACKAGE BODY",
    "CREATE MAPPING",
    "ALTER MAPPING",
    "DROP MAPPING",
};

} // namespace

QStringList ddlTriggerEventNames(qint64 type) {
    QStringList events;
    // Bit 0 is never tested, bits 13 to 15 hit empty entries and give nothing, and bits past the
    // table's end are never looked at; type 6 (bits 1 and 2) gives CREATE TABLE and ALTER TABLE.
    for (size_t bit = 1; bit < std::size(DdlEvents); ++bit)
        if ((type >> bit) & 1 && *DdlEvents[bit])
            events << QString::fromLatin1(DdlEvents[bit]);
    return events;
}

} // namespace qm::core
