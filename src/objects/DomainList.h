#pragma once

#include "objects/DomainDdl.h"
#include "objects/WorkListModel.h"

#include <QDateTime>
#include <optional>

namespace qm::objects {

// One domain of the domains window.
struct DomainRow {
    QString name;                 // "Nome do Campo": as shown and edited
    QString originalName;         // RDBFIELD_NAME: the name in the database
    QString typeName;             // "Tipo do Campo"
    bool notNull = false;         // "Não Nulo"
    std::optional<int> length;    // "Tamanho do Campo": characters, or a BLOB's segment size
    std::optional<int> precision; // "Precisão"
    std::optional<int> scale;     // "Escala", positive
    std::optional<int> subType;   // SUBTYPE of a BLOB
    int tag = 0;                  // TAGFIELD: 0 unchanged, 1 edited, 2 inserted
    bool inserted = false;        // INSERTF
    DomainDefinition original;    // what the database holds (existing rows)
};

// The rows of the domains window and the scripts made from them.
class DomainList : public WorkList<DomainRow> {
    Q_OBJECT
public:
    enum Column { Name, Type, SubType, NotNull, Length, Precision, Scale };

    explicit DomainList(QObject* parent = nullptr);

    // The types the "Tipo do Campo" column offers.
    static QStringList typeNames();

    // Adds an existing domain unless a row holds it already; the index of its row either way.
    int addExisting(const DomainDefinition& domain);
    // The same for many domains at once (the ones not listed yet, in the order given).
    void addExistingDomains(const std::vector<DomainDefinition>& domains);
    // Appends a new row: "NOVO_DOMINIO_" and the count of new rows, INTEGER.
    int newRow();

    // The domain as the row wants it.
    DomainDefinition definition(int row) const;
    // The changes Firebird cannot make in place, one text per refused row; empty when all can run.
    QStringList refusals() const;
    // One statement per line (CR LF): CREATE DOMAIN for new rows, ALTER DOMAIN for changed ones.
    QString script() const;
    // After a committed save: every row is unchanged; `saved` is what the database now holds.
    void markSaved(const std::vector<DomainDefinition>& saved);

    QString rowDdl(int row) const override;
    QString allDdl(const QDateTime& when) const override;

    bool isNewRow(int row) const override;
    QString storedName(int row) const override;
    QString rowName(int row) const override;
    bool isRowPending(int row) const override;

protected:
    QVariant cellData(int row, int column, int role) const override;
    bool setCellData(int row, int column, const QVariant& value, int role) override;
    bool isCheckColumn(int column) const override;
    bool isCellEditable(int row, int column) const override;
    void afterInsert(int row) override;
    void enteredEdit(int row) override;
    void cellChanged(int row, int column) override;

private:
    // Fills the row's grid values from a definition.
    static void showDefinition(DomainRow& row, const DomainDefinition& domain);
    // The parameters a newly chosen type takes: defaults and cleared cells.
    void applyDomainType(DomainRow& row);
    int m_counter = 0;
    // Whether the last value written to "Tipo do Campo" was another type (its parameters then change).
    bool m_typeChanged = false;
};

} // namespace qm::objects
