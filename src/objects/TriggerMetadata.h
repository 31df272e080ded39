#pragma once

#include "fb/Attachment.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm::objects {

// The stored row of one trigger (RDB$TRIGGERS), as the triggers window reads it.
struct TriggerRow {
    bool found = false;
    QString name;
    QString relation;
    int sequence = 0;
    qint64 type = 0;
    QString source; // from its AS on
    QString description;
    std::optional<int> inactive; // RDB$TRIGGER_INACTIVE; empty when NULL
    int systemFlag = 0;
};

// A trigger of a table or view, of the database (ON CONNECT ...) or of DDL statements, by its type code.
// Its values are the kind bits of the type code (13 and 14), and the order the triggers window offers them.
enum class TriggerKind { Table = 0, Database = 1, Ddl = 2 };
TriggerKind triggerKind(qint64 typeCode);

// The events of a database trigger, as written after ON: CONNECT, DISCONNECT, TRANSACTION START,
// TRANSACTION COMMIT, TRANSACTION ROLLBACK.
QStringList databaseTriggerEvents();
// Every metadata change a DDL trigger can fire on ("CREATE TABLE", ...), in the server's order.
QStringList ddlTriggerEvents();

// What the form's moment and event boxes say of a trigger type.
struct TriggerEvents {
    bool after = false;
    bool insert = false;
    bool update = false;
    bool deleting = false;
};

// The moment and events of the fourteen type codes the form shows (1-6, 17, 18, 25-28, 113, 114);
// empty for any other code, which the form leaves as it is.
std::optional<TriggerEvents> formEvents(qint64 typeCode);
// The type code of the form's boxes (moment 0 BEFORE, 1 AFTER); empty when no event box is checked.
std::optional<int> eventCode(bool insert, bool update, bool deleting, int moment);
// The event words of a code from the form: " INSERT ", " UPDATE OR DELETE ", ...; empty for none.
QString eventWords(int code);
// The moment and events of any stored type code, as CREATE TRIGGER writes them, with a blank before
// and after: " BEFORE INSERT OR UPDATE " for table triggers (events in the stored order), " ON CONNECT "
// for database triggers, " AFTER CREATE TABLE OR DROP VIEW " or " BEFORE ANY DDL STATEMENT " for DDL
// triggers; empty for an unknown code.
QString triggerTypeText(qint64 typeCode);

// The text that saves the form. Edit mode: ALTER TRIGGER with the trigger's own name (the name, kind,
// table and events of the form are not used: the trigger keeps its own); create mode: CREATE TRIGGER
// name, with FOR table for a table trigger. Second line: ACTIVE or INACTIVE, then the moment and the
// event words of a table trigger, ON and the event of a database trigger, or the moment and the DDL
// events (OR between them, ANY DDL STATEMENT for all) of a DDL trigger; then " position " with the
// position. Then the body with ";".
struct TriggerForm {
    bool createMode = false;
    TriggerKind kind = TriggerKind::Table; // create mode
    QString databaseEvent;                 // a database trigger's: "CONNECT", "TRANSACTION START", ...
    QStringList ddlEvents;                 // a DDL trigger's: "CREATE TABLE", ...
    bool anyDdl = false;                   // a DDL trigger on ANY DDL STATEMENT
    QString objectName;                    // edit mode: the trigger
    QString name;                          // create mode: "Nome"
    QString table;                         // create mode: "Para Tabela"
    QString position;
    bool active = false;
    QString moment; // "BEFORE", "AFTER" or empty (none chosen)
    bool insert = false;
    bool update = false;
    bool deleting = false;
    QString body;
};
QString saveTriggerStatement(const TriggerForm& form);
// "EDITAR AUTOMATISMO name" or "CRIAR AUTOMATISMO name".
QString saveTriggerCaption(const TriggerForm& form);

// The "DDL" tab, built from the stored row: the generated-by header, SET TERM, CREATE TRIGGER with its
// table, ACTIVE or INACTIVE, the type text, the position, the stored source closed by "^", SET TERM.
QStringList generateTriggerDdl(const QString& objectName, const TriggerRow& row, const QDateTime& when);

// The body a new trigger starts with.
QStringList newTriggerBody();

// Reads triggers and the names "Para Tabela" offers, in a transaction owned by the caller.
class TriggerMetadata {
public:
    explicit TriggerMetadata(fb::Transaction& transaction);

    TriggerRow LoadTrigger(const QString& trigger);
    // Every relation, procedure, user trigger and user generator name, trimmed, by name.
    QStringList objectNames();

private:
    fb::Transaction& transaction();

    fb::Transaction& m_transaction;
};

} // namespace qm::objects
