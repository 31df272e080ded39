#pragma once

#include "fb/Statement.h"
#include "fb/Value.h"
#include "sqltools/TCampos.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace fb {
class Transaction;
}

namespace qm::tables {

// One row of the data export's field list: a result column and where it goes.
struct ExportField {
    bool insert = true; // "I": in the INSERT
    bool update = true; // "U": SET by the UPDATE
    bool where = false; // "W": in the UPDATE's WHERE condition
    QString name;       // FIELD_NAME
    QString typeWord;   // TIPO: VARCHAR, INTEGER, NUMERIC, DATE or the server's type name
    int size = 0;       // TAMANHO
    int precision = 0;  // PRECISAO
    int scale = 0;      // ESCALA
    int index = 0;      // INDEX: the result column, from 0

    // "Tipo do Campo": VARCHAR(size), NUMERIC(precision,scale), or the type word.
    QString displayType() const;
};

// The field list of a result, one row per column in result order.
std::vector<ExportField> exportFieldList(const std::vector<sqltools::TCampos>& columns);

enum class ExportKind { Insert, Update };

struct ExportOptions {
    ExportKind kind = ExportKind::Insert;
    QString table; // the target table as the user wrote it
    std::vector<ExportField> fields;
};

// What keeps options from giving statements the server takes; None when they are complete.
enum class ExportProblem { None, NoTable, NoInsertFields, NoSetFields, NoWhereFields };
ExportProblem exportProblem(const ExportOptions& options);

// A name as it stands in the script: quoted when it needs quotes. A name the user wrote in double
// quotes is taken as written.
QString exportName(const QString& name);

// Writes the statement of one row: INSERT INTO T (A, B) VALUES (…); or the UPDATE of the chosen SET
// and WHERE columns, every value an exact literal of its type (core/SqlLiterals).
class ExportStatementWriter {
public:
    explicit ExportStatementWriter(const ExportOptions& options);

    // The row of a result statement (its columns are the result's, in the field list's indexes).
    void append(std::string& out, const fb::Statement& row) const;
    // A row of values, by the same indexes.
    void append(std::string& out, const std::vector<fb::Value>& row) const;
    QString statement(const std::vector<fb::Value>& row) const;

private:
    template <class Row> void write(std::string& out, const Row& row) const;

    ExportKind m_kind;
    std::string m_head; // "INSERT INTO T (A, B) VALUES (" or "UPDATE T SET"
    std::vector<int> m_insert;
    std::vector<std::pair<int, std::string>> m_set;   // column, its name
    std::vector<std::pair<int, std::string>> m_where; // column, its name
};

// Where the script goes, a piece of UTF-8 text at a time; throws fb::Error when it cannot take it.
using ExportSink = std::function<void(const std::string& text)>;
// Told the number of rows written so far now and then; false stops the export.
using ExportProgress = std::function<bool(qint64 rows)>;

// Runs the query in the transaction and writes one statement per row, each followed by CR LF, over
// every row of the result, in pieces of about a megabyte. Returns the number of rows written; stops
// early (with the rows written so far) when progress says so. Throws fb::Error.
qint64 exportRows(fb::Transaction& transaction, const QString& sql, const std::vector<fb::Value>& params,
                  const ExportOptions& options, const ExportSink& sink, const ExportProgress& progress = {});

// The same into a file, replaced only when the export completes: a file that cannot be written is an
// error before any row is read, and a stopped export leaves the file as it was. Throws fb::Error.
qint64 exportToFile(fb::Transaction& transaction, const QString& sql, const std::vector<fb::Value>& params,
                    const ExportOptions& options, const QString& fileName,
                    const ExportProgress& progress = {}, bool* stopped = nullptr);

} // namespace qm::tables
