/*
 * Translates trigger type codes into the words CREATE TRIGGER uses and back into the form's boxes,
 * builds the save statement and the DDL tab text, and reads trigger rows and candidate object
 * names. A table trigger's code keeps its moment in its parity and up to three events in two-bit
 * slots of code + 1, while bits 13 and 14 set database and DDL triggers apart. The free functions
 * only compute text. TriggerMetadata alone queries the server, through a transaction the caller
 * owns and that it starts on first use.
 */
#include "objects/TriggerMetadata.h"

#include "comparer/SqlText.h"
#include "core/DdlTriggerEvents.h"
#include "core/Identifiers.h"
#include "fb/Statement.h"
#include "tables/TableDdl.h"

#include <iterator>
#include <limits>

namespace qm::objects {

namespace {

// One row per trigger name. LoadTrigger reads its eight columns by position, so their order here
// is the order there.
const QString TriggerStatement =
    QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_TYPE,\n"
                   "  RDB$TRIGGER_SOURCE, RDB$DESCRIPTION, RDB$TRIGGER_INACTIVE, RDB$SYSTEM_FLAG\n"
                   "FROM RDB$TRIGGERS where RDB$TRIGGER_NAME = ?");

// Names from four catalogues in one sorted list. Triggers and generators are filtered to
// RDB$SYSTEM_FLAG = 0; relations and procedures are not.
const QString NamesStatement =
    QStringLiteral("SELECT * FROM (\n"
                   "SELECT RDB$RELATION_NAME AS TABLENAME FROM RDB$RELATIONS\n"
                   "\n"
                   "UNION ALL\n"
                   "\n"
                   "SELECT RDB$PROCEDURE_NAME AS TABLENAME FROM RDB$PROCEDURES\n"
                   "\n"
                   "UNION ALL\n"
                   "\n"
                   "SELECT RDB$TRIGGER_NAME AS TABLENAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0\n"
                   "\n"
                   "UNION ALL\n"
                   "\n"
                   "SELECT RDB$GENERATOR_NAME AS TABLENAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0\n"
                   ") ORDER BY TABLENAME");

// The first event slot of a table trigger's type code: each of the three slots holds 0 (none), 1
// (INSERT), 2 (UPDATE) or 3 (DELETE), in the order the events were written.
int eventSlot(int code, int slot) {
    // Example for code 113: 114 is binary 1110010. Slot 1 shifts by 1 to 57, and 57 & 3 = 1
    // (INSERT). Slot 2 shifts by 3 to 14, and 14 & 3 = 2 (UPDATE). Slot 3 shifts by 5 to 3
    // (DELETE).
    return ((code + 1) >> (slot * 2 - 1)) & 3;
}

// Indexed by the slot value, so index 0 is the empty word for a slot with no event.
const char* const EventNames[] = {"", "INSERT", "UPDATE", "DELETE"};

// This is 1 << 13, the lowest kind bit. Database trigger codes count up from here in the order of
// databaseTriggerEvents, so 8192 is CONNECT and 8193 is DISCONNECT.
constexpr int DatabaseTriggerBase = 8192;

// DDL triggers: bit 0 is the moment (1 AFTER), bits 13 and 14 the kind, each other bit one event.

QString ddlTypeText(qint64 code) {
    const QString moment = (code & 1) ? QStringLiteral(" AFTER ") : QStringLiteral(" BEFORE ");
    // ANY DDL STATEMENT sets every event bit, those no server has defined yet too.
    if (code & (qint64(1) << 62))
        return moment + QStringLiteral("ANY DDL STATEMENT ");
    const QStringList events = core::ddlTriggerEventNames(code);
    // An event mask that names nothing gives no text at all, not a bare moment.
    if (events.isEmpty())
        return {};
    return moment + events.join(QStringLiteral(" OR ")) + u' ';
}

} // namespace

TriggerKind triggerKind(qint64 code) {
    // Bits 13 and 14 read as a number from 0 to 3. The value 3 matches no enumerator and is taken
    // as a table trigger.
    const int kind = int((code >> 13) & 3);
    return kind <= int(TriggerKind::Ddl) ? TriggerKind(kind) : TriggerKind::Table;
}

std::optional<TriggerEvents> formEvents(qint64 code) {
    // Only these fourteen codes map back onto the form's boxes. Any other code gives nothing,
    // including table codes whose events were written in another order, such as 11 or 12 for
    // UPDATE OR INSERT.
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 17:
    case 18:
    case 25:
    case 26:
    case 27:
    case 28:
    case 113:
    case 114:
        break;
    default:
        return std::nullopt;
    }
    TriggerEvents e;
    // Even codes are AFTER: 17 is BEFORE INSERT OR UPDATE and 18 is AFTER INSERT OR UPDATE.
    e.after = code % 2 == 0;
    // An event may sit in any slot, so each flag is ORed across all three slots.
    for (int slot = 1; slot <= 3; ++slot) {
        const int event = eventSlot(int(code), slot);
        e.insert = e.insert || event == 1;
        e.update = e.update || event == 2;
        e.deleting = e.deleting || event == 3;
    }
    return e;
}

std::optional<int> eventCode(bool insert, bool update, bool deleting, int moment) {
    // The base is the BEFORE code of the combination, and AFTER adds one. For example, insert and
    // delete with moment 1 give 25 + 1 = 26.
    int base = 0;
    if (insert && update && deleting)
        base = 113;
    else if (insert && update)
        base = 17;
    else if (insert && deleting)
        base = 25;
    else if (update && deleting)
        base = 27;
    else if (insert)
        base = 1;
    else if (update)
        base = 3;
    else if (deleting)
        base = 5;
    else
        return std::nullopt;
    return base + moment;
}

QString eventWords(int code) {
    // Both moments of a combination give the same words. The blanks on both sides let callers
    // splice the words between others.
    switch (code) {
    case 1:
    case 2:
        return QStringLiteral(" INSERT ");
    case 3:
    case 4:
        return QStringLiteral(" UPDATE ");
    case 5:
    case 6:
        return QStringLiteral(" DELETE ");
    case 17:
    case 18:
        return QStringLiteral(" INSERT OR UPDATE ");
    case 25:
    case 26:
        return QStringLiteral(" INSERT OR DELETE ");
    case 27:
    case 28:
        return QStringLiteral(" UPDATE OR DELETE ");
    case 113:
    case 114:
        return QStringLiteral(" INSERT OR UPDATE OR DELETE ");
    default:
        return {};
    }
}

QStringList databaseTriggerEvents() {
    // In the order of their type codes, from DatabaseTriggerBase on.
    return {QStringLiteral("CONNECT"), QStringLiteral("DISCONNECT"), QStringLiteral("TRANSACTION START"),
            QStringLiteral("TRANSACTION COMMIT"), QStringLiteral("TRANSACTION ROLLBACK")};
}

QStringList ddlTriggerEvents() {
    // Asks for the names of every bit except bit 0, which is the moment bit.
    return core::ddlTriggerEventNames(std::numeric_limits<qint64>::max() & ~qint64(1));
}

QString triggerTypeText(qint64 code) {
    // The kind is tested first because DDL and database codes lie at 8192 and above, where the
    // table reading below returns nothing.
    if (triggerKind(code) == TriggerKind::Ddl)
        return ddlTypeText(code);
    if (triggerKind(code) == TriggerKind::Database) {
        const QStringList events = databaseTriggerEvents();
        // For example, 8195 gives index 3, TRANSACTION COMMIT. An index past the end of the list
        // gives an empty text.
        const qint64 event = code - DatabaseTriggerBase;
        return event >= 0 && event < events.size() ? QStringLiteral(" ON ") + events[event] + u' '
                                                   : QString();
    }
    // A table code outside 1 to 8191, or one whose first slot is empty, has no events to write.
    if (code <= 0 || code >= DatabaseTriggerBase || eventSlot(int(code), 1) == 0)
        return {};
    QStringList events;
    // Events come out in slot order and stop at the first empty slot. So 27 (28 is binary 11100)
    // gives UPDATE, then DELETE, and reads " BEFORE UPDATE OR DELETE ".
    for (int slot = 1; slot <= 3 && eventSlot(int(code), slot) != 0; ++slot)
        events << QLatin1String(EventNames[eventSlot(int(code), slot)]);
    return (code % 2 == 0 ? QStringLiteral(" AFTER ") : QStringLiteral(" BEFORE ")) +
           events.join(QStringLiteral(" OR ")) + u' ';
}

QString saveTriggerStatement(const TriggerForm& f) {
    // In edit mode table is always true, so the second line is built the table way, from the
    // moment and event boxes, whatever kind the form holds.
    const bool table = !f.createMode || f.kind == TriggerKind::Table;
    // A new name is written trimmed but unquoted, while ALTER quotes the stored name.
    QString first = f.createMode ? QStringLiteral("CREATE TRIGGER ") + f.name.trimmed()
                                 : QStringLiteral("ALTER TRIGGER ") + core::quoteIdentifier(f.objectName);
    if (f.createMode && table)
        first += QStringLiteral(" FOR ") + core::quoteIdentifier(f.table.trimmed());
    // The second line grows piece by piece, each step trimming what is there.
    QString second = f.active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
    // This branch is reached only in create mode with a database kind. It writes ON and the event,
    // and no moment.
    if (!table && f.kind == TriggerKind::Database) {
        if (!f.databaseEvent.isEmpty())
            second += QStringLiteral(" ON ") + f.databaseEvent;
    } else if (!f.moment.isEmpty()) {
        second = second.trimmed() + u' ' + f.moment;
    }
    if (table) {
        // Any moment text other than AFTER, including an empty one, gives the BEFORE code.
        // eventWords is the same for both moments, so only the moment word already written shows.
        const int moment = f.moment.compare(QLatin1String("AFTER"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        // With no event box checked, the line gets no event words.
        if (const std::optional<int> code = eventCode(f.insert, f.update, f.deleting, moment))
            second = second.trimmed() + eventWords(*code);
    } else if (f.kind == TriggerKind::Ddl) {
        const QString events =
            f.anyDdl ? QStringLiteral("ANY DDL STATEMENT") : f.ddlEvents.join(QStringLiteral(" OR "));
        if (!events.isEmpty())
            second = second.trimmed() + u' ' + events;
    }
    // Example: ACTIVE, AFTER, insert and update, position "5 ". The line grows from ACTIVE to
    // ACTIVE AFTER; code 18 then adds " INSERT OR UPDATE ", and the trim before " position 5"
    // gives "ACTIVE AFTER INSERT OR UPDATE position 5".
    second = second.trimmed() + QStringLiteral(" position ") + f.position.trimmed();
    return first + QStringLiteral("\r\n") + second + QStringLiteral("\r\n") +
           comparer::closeLineComment(f.body) + u';';
}

QString saveTriggerCaption(const TriggerForm& f) {
    return f.createMode ? QStringLiteral("CRIAR AUTOMATISMO ") + f.name
                        : QStringLiteral("EDITAR AUTOMATISMO ") + f.objectName;
}

QStringList generateTriggerDdl(const QString& objectName, const TriggerRow& row, const QDateTime& when) {
    QStringList lines = tables::generatedByHeader(when, false);
    // SET TERM makes ^ the terminator, so semicolons inside the body do not end the statement. The
    // last line switches it back.
    lines << QString() << QStringLiteral("SET TERM ^ ;") << QString();
    QString head = QStringLiteral("CREATE TRIGGER ") + core::quoteIdentifier(objectName);
    // Database and DDL triggers have no relation, so they get no FOR clause.
    if (!row.relation.isEmpty())
        head += QStringLiteral(" FOR ") + core::quoteIdentifier(row.relation);
    lines << head;
    lines << (row.inactive == 0 ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
    // An unknown type code leaves the type line out instead of writing an empty one.
    if (const QString type = triggerTypeText(row.type); !type.isEmpty())
        lines << type;
    lines << QStringLiteral(" position ") + QString::number(row.sequence);
    lines << comparer::closeLineComment(row.source) + u'^';
    lines << QString() << QStringLiteral("SET TERM ; ^");
    return lines;
}

QStringList newTriggerBody() {
    return {QStringLiteral("AS"), QStringLiteral("begin"), QStringLiteral("/* Texto do Automatismo */"),
            QStringLiteral("end")};
}

TriggerMetadata::TriggerMetadata(fb::Transaction& transaction) : m_transaction(transaction) {}

fb::Transaction& TriggerMetadata::transaction() {
    // The transaction is started on first use and again after it has ended. The caller keeps
    // ownership and decides when it ends.
    if (!m_transaction.isActive())
        m_transaction.start();
    return m_transaction;
}

TriggerRow TriggerMetadata::LoadTrigger(const QString& trigger) {
    TriggerRow row;
    fb::Statement st(transaction());
    st.prepare(TriggerStatement);
    st.execute({fb::Value(trigger)});
    // With no row, found stays false and every other field keeps its default.
    if (!st.fetch())
        return row;
    const auto text = [&](int c) { return st.isNull(c) ? QString() : st.value(c).toString(); };
    // Numbers are read through their text, so a value that does not parse becomes 0.
    const auto number = [&](int c) { return st.isNull(c) ? 0 : int(st.value(c).toString().toInt()); };
    row.found = true;
    row.name = text(0).trimmed();
    row.relation = text(1).trimmed();
    row.sequence = number(2);
    // DDL triggers carry their events in the high bits of a BIGINT.
    row.type = st.isNull(3) ? 0 : st.value(3).toString().toLongLong();
    row.source = text(4);
    row.description = text(5);
    // Left empty for NULL, which keeps it apart from an explicit 0.
    if (!st.isNull(6))
        row.inactive = number(6);
    row.systemFlag = number(7);
    return row;
}

QStringList TriggerMetadata::objectNames() {
    return fb::queryStrings(transaction(), NamesStatement);
}

} // namespace qm::objects
