/*
 * Turns rows of a query result into SQL statements for a script. exportFieldList builds the field
 * list from result columns, and exportProblem checks the options before use. ExportStatementWriter
 * quotes the table and column names once when built, then writes one statement per row. exportRows
 * prepares and checks the query, fetches its rows and hands the buffered text to a sink in pieces.
 * exportToFile gives it a QSaveFile sink, so the file is replaced only on commit.
 */
#include "tables/DataExport.h"

#include "core/Identifiers.h"
#include "core/SqlLiterals.h"
#include "fb/Attachment.h"
#include "fb/Error.h"

#include <QSaveFile>
#include <algorithm>

namespace qm::tables {

namespace {

// Buffered text goes to the sink once it reaches 1 MiB; the extra 64 KiB reserved lets the
// statement that crosses the mark usually fit without reallocating.
constexpr size_t FlushBytes = 1 << 20;
// Progress is reported after rows 500, 1000, 1500 and so on.
constexpr qint64 ProgressRows = 500;

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// These overloads let the write template take either a live statement row or a vector of values by
// the same column index.
bool isNull(const fb::Statement& row, int column) {
    return row.isNull(column);
}
bool isNull(const std::vector<fb::Value>& row, int column) {
    return row[size_t(column)].isNull();
}
void appendLiteral(std::string& out, const fb::Statement& row, int column) {
    core::appendSqlLiteral(out, row, column);
}
void appendLiteral(std::string& out, const std::vector<fb::Value>& row, int column) {
    core::appendSqlLiteral(out, row[size_t(column)]);
}

// The highest result column any field refers to, or -1 with no fields; exportRows compares it with
// the result's column count.
int lastIndex(const ExportOptions& options) {
    int last = -1;
    for (const ExportField& f : options.fields)
        last = std::max(last, f.index);
    return last;
}

} // namespace

QString ExportField::displayType() const {
    // CHAR and CSTRING are shown as VARCHAR of their size, so CHAR of size 10 gives VARCHAR(10).
    if (typeWord == QStringLiteral("VARCHAR") || typeWord == QStringLiteral("CHAR") ||
        typeWord == QStringLiteral("CSTRING"))
        return QStringLiteral("VARCHAR(%1)").arg(size);
    if (typeWord == QStringLiteral("NUMERIC") || typeWord == QStringLiteral("DECIMAL"))
        return QStringLiteral("%1(%2,%3)").arg(typeWord).arg(precision).arg(scale);
    return typeWord;
}

std::vector<ExportField> exportFieldList(const std::vector<sqltools::TCampos>& columns) {
    std::vector<ExportField> list;
    list.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const sqltools::TCampos& c = columns[i];
        ExportField f;
        f.name = c.fieldName;
        f.typeWord = c.fieldType;
        f.size = c.size;
        // A decimal's size is its precision.
        f.precision = c.fieldType == QStringLiteral("NUMERIC") ? c.size : 0;
        f.scale = c.scale;
        // The index is the position in columns, so the list follows result order.
        f.index = int(i);
        list.push_back(f);
    }
    return list;
}

ExportProblem exportProblem(const ExportOptions& options) {
    if (options.table.trimmed().isEmpty())
        return ExportProblem::NoTable;
    // Tells whether at least one field has the given flag set, through a pointer to member.
    const auto any = [&](bool ExportField::*flag) {
        return std::any_of(options.fields.begin(), options.fields.end(),
                           [flag](const ExportField& f) { return f.*flag; });
    };
    if (options.kind == ExportKind::Insert)
        return any(&ExportField::insert) ? ExportProblem::None : ExportProblem::NoInsertFields;
    // An UPDATE needs both a SET field and a WHERE field; with neither, NoSetFields is the one
    // reported.
    if (!any(&ExportField::update))
        return ExportProblem::NoSetFields;
    return any(&ExportField::where) ? ExportProblem::None : ExportProblem::NoWhereFields;
}

QString exportName(const QString& name) {
    const QString n = name.trimmed();
    // A single quote mark is shorter than two characters and goes to quoteIdentifier.
    if (n.size() >= 2 && n.startsWith(u'"') && n.endsWith(u'"'))
        return n;
    return core::quoteIdentifier(n);
}

ExportStatementWriter::ExportStatementWriter(const ExportOptions& options) : m_kind(options.kind) {
    const std::string table = utf8(exportName(options.table));
    if (m_kind == ExportKind::Insert) {
        QStringList names;
        for (const ExportField& f : options.fields) {
            if (f.insert) {
                names << exportName(f.name);
                m_insert.push_back(f.index);
            }
        }
        // Table T with insert fields A and B gives "INSERT INTO T (A, B) VALUES (".
        m_head = "INSERT INTO " + table + " (" + utf8(names.join(QStringLiteral(", "))) + ") VALUES (";
        return;
    }
    m_head = "UPDATE " + table + " SET";
    // A field may be in both the SET and the WHERE lists; a field with neither flag is left out.
    for (const ExportField& f : options.fields) {
        if (f.update)
            m_set.emplace_back(f.index, utf8(exportName(f.name)));
        if (f.where)
            m_where.emplace_back(f.index, utf8(exportName(f.name)));
    }
}

template <class Row> void ExportStatementWriter::write(std::string& out, const Row& row) const {
    out += m_head;
    if (m_kind == ExportKind::Insert) {
        for (size_t i = 0; i < m_insert.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendLiteral(out, row, m_insert[i]);
        }
        out += ");";
        return;
    }
    // UPDATE T SET, one line per SET column, a line with WHERE and its conditions, each on a line of its
    // own; lines inside the statement end with a lone CR.
    for (size_t i = 0; i < m_set.size(); ++i) {
        // Each SET entry starts with a space, a CR and four spaces, and entries are separated by a
        // comma and a space.
        out += " \r    ";
        out += m_set[i].second;
        out += " = ";
        appendLiteral(out, row, m_set[i].first);
        if (i + 1 < m_set.size())
            out += ", ";
    }
    out += "\rWHERE ";
    for (size_t i = 0; i < m_where.size(); ++i) {
        if (i > 0)
            out += " AND \r      ";
        out += '(';
        out += m_where[i].second;
        // A NULL never matches with =, so that condition becomes IS NULL; later conditions are
        // joined by AND, a CR and six spaces.
        if (isNull(row, m_where[i].first)) {
            out += " IS NULL)";
        } else {
            out += " = ";
            appendLiteral(out, row, m_where[i].first);
            out += ')';
        }
    }
    out += ";\r";
}

void ExportStatementWriter::append(std::string& out, const fb::Statement& row) const {
    write(out, row);
}

void ExportStatementWriter::append(std::string& out, const std::vector<fb::Value>& row) const {
    write(out, row);
}

QString ExportStatementWriter::statement(const std::vector<fb::Value>& row) const {
    std::string out;
    write(out, row);
    // The UTF-8 text is converted back for one row of values.
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

qint64 exportRows(fb::Transaction& transaction, const QString& sql, const std::vector<fb::Value>& params,
                  const ExportOptions& options, const ExportSink& sink, const ExportProgress& progress) {
    fb::Statement query(transaction);
    query.prepare(sql);
    // A statement without a cursor, or with fewer columns than the highest field index, throws
    // before execute, so no row is fetched.
    if (!query.hasCursor())
        throw fb::Error(QStringLiteral("O comando não devolve linhas para exportar."));
    if (lastIndex(options) >= int(query.columns().size()))
        throw fb::Error(QStringLiteral("O comando devolve menos colunas que a lista de campos."));
    query.execute(params);
    const ExportStatementWriter writer(options);
    std::string buffer;
    buffer.reserve(FlushBytes + 64 * 1024);
    qint64 rows = 0;
    while (query.fetch()) {
        writer.append(buffer, query);
        // The UPDATE's own closing CR is followed by this CR LF.
        buffer += "\r\n";
        ++rows;
        // The check comes after the whole statement, so a piece can exceed FlushBytes by at most
        // one statement.
        if (buffer.size() >= FlushBytes) {
            sink(buffer);
            buffer.clear();
        }
        // A false from progress returns at once; text still in the buffer is not handed to the
        // sink.
        if (rows % ProgressRows == 0 && progress && !progress(rows))
            return rows;
    }
    // With no rows fetched, the sink is never called.
    if (!buffer.empty())
        sink(buffer);
    return rows;
}

qint64 exportToFile(fb::Transaction& transaction, const QString& sql, const std::vector<fb::Value>& params,
                    const ExportOptions& options, const QString& fileName, const ExportProgress& progress,
                    bool* stopped) {
    QSaveFile file(fileName);
    // The error takes the file's errorString at the moment fail is called.
    const auto fail = [&] {
        return fb::Error(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, file.errorString()));
    };
    // An empty or blank name fails before the query is prepared.
    if (fileName.trimmed().isEmpty() || !file.open(QIODevice::WriteOnly))
        throw fail();
    bool keptGoing = true;
    const qint64 rows = exportRows(
        transaction, sql, params, options,
        [&](const std::string& text) {
            // A short write throws out of exportRows; the QSaveFile is destroyed without commit,
            // so the target file is unchanged.
            if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
                throw fail();
        },
        [&](qint64 n) {
            // Without a progress callback the export never stops early; keptGoing holds the last
            // answer for stopped.
            keptGoing = !progress || progress(n);
            return keptGoing;
        });
    if (stopped)
        *stopped = !keptGoing;
    if (!keptGoing) {
        // The temporary file is discarded and the target keeps its earlier content.
        file.cancelWriting();
        return rows;
    }
    // The target is replaced only here; a failed commit throws.
    if (!file.commit())
        throw fail();
    return rows;
}

} // namespace qm::tables
