/*
 * Writes the export source to an .xlsx file with libxlsxwriter in constant-memory mode: a bold
 * header in row 0, then one row per source row, each cell written by its value kind. All cell
 * formats are created first, including one per decimal column built from its scale, because rows
 * must be written in order. The first failed write stops the loops. The workbook is closed in
 * every case, and the write error, or else the close error, becomes the message.
 */
#include "widgets/DataGridXlsx.h"

#include <QFileInfo>
#include <xlsxwriter.h>

#include <cmath>

namespace qm::widgets {

namespace {

// Integers whose magnitude is below 2^53 convert to double without loss. Larger ones are written
// as text.
constexpr int64_t MaxExact = int64_t(1) << 53;
// A spreadsheet cell holds at most this many characters, so longer text is cut before it is
// written.
constexpr int MaxCellText = 32767;

lxw_datetime dateParts(const fb::Date& date) {
    const QDate d = date.toQDate();
    return lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0};
}

// Splits the time's fractions into hours, minutes and seconds, keeping the part below a second in
// sec. Example: 3725 × FractionsPerSecond + FractionsPerSecond / 2 gives 1 h, 2 min and 5.5 s.
void setTime(lxw_datetime& dt, const fb::Time& time) {
    const uint32_t f = time.fractions;
    const uint32_t seconds = f / fb::Time::FractionsPerSecond;
    dt.hour = int(seconds / 3600);
    dt.min = int(seconds / 60 % 60);
    dt.sec = double(seconds % 60) + double(f % fb::Time::FractionsPerSecond) / fb::Time::FractionsPerSecond;
}

} // namespace

bool exportXlsx(const core::GridExportSource& source, const QString& fileName, QString& error) {
    const QByteArray path = QFileInfo(fileName).absoluteFilePath().toUtf8();
    // Rows are written in order: the workbook streams them to disk instead of keeping them all.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    if (!wb) {
        error = QStringLiteral("Não foi possível criar o arquivo %1.").arg(fileName);
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Dados");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* time = workbook_add_format(wb);
    format_set_num_format(time, "hh:mm:ss.000");
    lxw_format* stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "dd/mm/yyyy hh:mm:ss.000");
    // One number format per decimal column, with the column's scale.
    std::vector<lxw_format*> decimals(size_t(source.columnCount()), nullptr);
    for (int c = 0; c < source.columnCount(); ++c) {
        const QByteArray name = source.header(c).toUtf8();
        worksheet_write_string(ws, 0, lxw_col_t(c), name.constData(), bold);
        if (source.kind(c) == core::GridColumnKind::Decimal) {
            // Negating the column's scale gives the number of decimal places. Example: scale -2
            // yields the pattern "#,##0.00", and scale 0 yields "#,##0".
            const int scale = -source.dataset->columns()[size_t(c)].scale;
            const QByteArray pattern = "#,##0" + (scale > 0 ? "." + QByteArray(scale, '0') : QByteArray());
            decimals[size_t(c)] = workbook_add_format(wb);
            format_set_num_format(decimals[size_t(c)], pattern.constData());
        }
    }
    lxw_error status = LXW_NO_ERROR;
    // Data rows start at row 1, under the header. Once a write fails, both loops stop.
    for (int r = 0; r < source.rowCount() && status == LXW_NO_ERROR; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < source.columnCount() && status == LXW_NO_ERROR; ++c) {
            const fb::Value& v = source.value(r, c);
            const lxw_col_t col = lxw_col_t(c);
            const auto text = [&](const QString& s) {
                const QByteArray bytes = s.left(MaxCellText).toUtf8();
                return worksheet_write_string(ws, row, col, bytes.constData(), nullptr);
            };
            switch (v.kind()) {
            case fb::Value::Kind::Null:
                // Null values leave the cell empty.
                break;
            case fb::Value::Kind::Boolean:
                status = worksheet_write_boolean(ws, row, col, v.as<bool>(), nullptr);
                break;
            case fb::Value::Kind::Integer:
                if (std::llabs(v.as<int64_t>()) < MaxExact)
                    status = worksheet_write_number(ws, row, col, double(v.as<int64_t>()), nullptr);
                else
                    status = text(v.toString());
                break;
            case fb::Value::Kind::Decimal: {
                const fb::Decimal& d = v.as<fb::Decimal>();
                // The test is on the unscaled units. A decimal is written as a number only when
                // its digits fit exactly in a double; otherwise it is written as its exact text.
                if (std::llabs(d.units) < MaxExact)
                    status = worksheet_write_number(ws, row, col, d.toDouble(), decimals[size_t(c)]);
                else
                    status = text(d.toString());
                break;
            }
            case fb::Value::Kind::Double:
                status = worksheet_write_number(ws, row, col, v.as<double>(), nullptr);
                break;
            case fb::Value::Kind::Date:
                if (v.as<fb::Date>().toQDate().year() < 1900) { // before the spreadsheet's first day
                    status = text(v.toString());
                    break;
                }
                {
                    lxw_datetime dt = dateParts(v.as<fb::Date>());
                    status = worksheet_write_datetime(ws, row, col, &dt, date);
                    break;
                }
            case fb::Value::Kind::Time: {
                // A time alone has a zero year, month and day, so the cell holds only the time of
                // day.
                lxw_datetime dt{0, 0, 0, 0, 0, 0};
                setTime(dt, v.as<fb::Time>());
                status = worksheet_write_datetime(ws, row, col, &dt, time);
                break;
            }
            case fb::Value::Kind::Timestamp:
                // Timestamps follow the same rule as dates: those before 1900 become text.
                if (v.as<fb::Timestamp>().date.toQDate().year() < 1900) {
                    status = text(v.toString());
                    break;
                }
                {
                    lxw_datetime dt = dateParts(v.as<fb::Timestamp>().date);
                    setTime(dt, v.as<fb::Timestamp>().time);
                    status = worksheet_write_datetime(ws, row, col, &dt, stamp);
                    break;
                }
            case fb::Value::Kind::Text:
                status = text(v.as<QString>());
                break;
            case fb::Value::Kind::Bytes:
                status = text(v.toString());
                break;
            }
        }
    }
    // The workbook is closed even after a failed write. An earlier write error takes precedence
    // over the close's own status.
    const lxw_error closed = workbook_close(wb);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(status));
        return false;
    }
    return true;
}

} // namespace qm::widgets
