#pragma once

#include "objects/UdfDeclaration.h"
#include "objects/WorkListModel.h"

namespace qm::objects {

// One function of the UDFs window.
struct UdfRow {
    UdfDefinition udf;
    QString originalName;  // ORINAME: the name in the database
    int status = 0;        // STATUS: 0 unchanged, 1 edited
    bool inserted = false; // INSERTF
};

// The rows of the UDFs window and the scripts made from them.
class UdfList : public WorkList<UdfRow> {
    Q_OBJECT
public:
    enum Column { Name, Library, EntryPoint, Inputs, Output, Mechanism, FreeIt };

    explicit UdfList(QObject* parent = nullptr);

    // The mechanisms the "Tipo de Retorno" column offers.
    static QStringList mechanisms();

    int addExisting(const UdfDefinition& udf);
    // Appends a new row named "NEW_UDF".
    int newRow();

    // The rows whose save drops the function first.
    std::vector<int> droppedRows() const;
    // DROP EXTERNAL FUNCTION (changed rows) and the declarations, each followed by an empty line.
    QString script() const;
    void markSaved();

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
};

} // namespace qm::objects
