#pragma once

#include "objects/WorkListModel.h"

#include <optional>

namespace fb {
class Transaction;
}

namespace qm::objects {

// One exception of the exceptions window.
struct ExceptionRow {
    QString name;                 // RDB$EXCEPTION_NAME: as shown and edited
    std::optional<qint64> number; // RDB$EXCEPTION_NUMBER
    QString message;              // RDB$MESSAGE
    QString description;          // RDB$DESCRIPTION
    int systemFlag = 0;           // RDB$SYSTEM_FLAG
    QString originalName;         // ORINAME: the name in the database
    int status = 0;               // STATUS: 0 unchanged, 1 name changed, 2 message or description changed
    bool inserted = false;        // INSERTF
};

// The rows of the exceptions window and the scripts made from them. Messages and descriptions are
// written as string literals.
class ExceptionList : public WorkList<ExceptionRow> {
    Q_OBJECT
public:
    enum Column { Number, Name, Message, Description };

    explicit ExceptionList(QObject* parent = nullptr);

    // Reads an exception of the database; nothing when there is none of that name. Throws fb::Error.
    static std::optional<ExceptionRow> read(fb::Transaction& transaction, const QString& name);

    // Adds an existing exception unless a row that is not new holds it already; its row either way.
    int addExisting(const ExceptionRow& row);
    // Appends a new row named "NEW_EXCEPTION".
    int newRow();
    // The message of a row, as the "Texto da Exceção" tab edits it.
    void setMessage(int row, const QString& message);

    // The rows whose save drops and creates the exception (a new name).
    std::vector<int> renamedRows() const;
    // The save script, one statement per line (CR LF).
    QString script() const;
    // After a committed save: numbers read again, every row unchanged. Throws fb::Error.
    void markSaved(fb::Transaction& transaction);

    // "CREATE EXCEPTION e 'message';" and "COMMENT ON EXCEPTION e IS 'description';"
    QString createLine(int row) const;
    QString commentLine(int row) const;
    // The create line, the comment line and an empty line (the "DDL" tab); all rows (the "Todas as DDL").
    QString rowDdl(int row) const override;
    QString allDdl(const QDateTime& when) const override;

    bool isNewRow(int row) const override;
    QString storedName(int row) const override;
    QString rowName(int row) const override;
    bool isRowPending(int row) const override;

protected:
    QVariant cellData(int row, int column, int role) const override;
    bool setCellData(int row, int column, const QVariant& value, int role) override;
    bool isCellEditable(int row, int column) const override;
    void afterInsert(int row) override;
    void enteredEdit(int row) override;
    void cellChanged(int row, int column) override;
};

} // namespace qm::objects
