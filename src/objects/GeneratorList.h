#pragma once

#include "objects/WorkListModel.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace fb {
class Transaction;
}

namespace qm::objects {

// One generator of the generators window.
struct GeneratorRow {
    QString name;                // GENNAME: as shown and edited
    std::optional<qint64> value; // VALGEN: empty until read or typed
    int tag = 0;                 // TAGFIELD: 0 unchanged, 1 inserted, 2 edited
    QString originalName;        // ORINAME: the name in the database, empty for a new row
    bool inserted = false;       // INSERTF: made in this window and not yet saved
};

// What a renamed generator must keep besides its value: it is dropped and created again.
struct GeneratorDefinition {
    qint64 initialValue = 0;
    qint64 increment = 1;
    QString description;
};

// The rows of the generators window and the scripts made from them. Values are BIGINT, shown and
// written exactly.
class GeneratorList : public WorkList<GeneratorRow> {
    Q_OBJECT
public:
    enum Column { Name, Value };

    explicit GeneratorList(QObject* parent = nullptr);

    // Adds an existing generator (unchanged, its value not read yet) unless a row holds it already;
    // the index of its row either way.
    int addExisting(const QString& name);
    // The same for many generators at once (the ones not listed yet, in the order given).
    void addExistingNames(const QStringList& names);
    // Appends a new row named "NOVO_GERADOR_" and the count of new rows made in this window.
    int newRow();
    int newRowCount() const { return m_counter; }

    // Reads the current values of the rows without pending work (rows being changed keep what the user
    // typed) from the database, a few hundred generators per statement. Throws fb::Error.
    void refreshValues(fb::Transaction& transaction);

    // The generators whose rename drops them: the rows saved as DROP and CREATE.
    std::vector<int> renamedRows() const;
    // The save script, one statement per line (CR LF). Renamed rows keep their start value, increment
    // and description from `kept` (by original name).
    QString script(const std::map<QString, GeneratorDefinition>& kept = {}) const;
    // After a committed save: every row is unchanged under its current name.
    void markSaved();

    // "CREATE GENERATOR g;" CR LF "SET GENERATOR g TO v;" (nothing after " TO " for an empty value).
    QString rowDdl(int row) const override;
    // The header and every row's DDL, each followed by a line of asterisks and an empty line.
    QString allDdl(const QDateTime& when) const override;

    // The definition that a drop would lose, read from the database.
    static GeneratorDefinition readDefinition(fb::Transaction& transaction, const QString& name);

    bool isNewRow(int row) const override;
    QString storedName(int row) const override;
    QString rowName(int row) const override;
    bool isRowPending(int row) const override;

protected:
    QVariant cellData(int row, int column, int role) const override;
    bool setCellData(int row, int column, const QVariant& value, int role) override;
    void afterInsert(int row) override;
    void enteredEdit(int row) override;

private:
    int m_counter = 0;
};

// A value typed for a generator: an optional sign and digits within BIGINT; empty text is no value.
// False for anything else.
bool parseGeneratorValue(const QString& text, std::optional<qint64>& value);

} // namespace qm::objects
