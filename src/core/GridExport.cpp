/*
 * Turns the rows of a GridExportSource into CSV, XML or HTML bytes and writes them to a file. Each
 * format function walks the source's columns and rows through its accessors and renders every cell
 * with exportText, so the three formats share one text form per value. The export functions only
 * pair a format function with save, which writes the whole block through QSaveFile and reports any
 * failure in error.
 */
#include "core/GridExport.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace qm::core {

namespace {

// Name written in the XML type attribute; Other, and any value outside the listed cases, falls
// through to "other".
QString kindName(GridColumnKind kind) {
    switch (kind) {
    case GridColumnKind::Integer:
        return QStringLiteral("integer");
    case GridColumnKind::Decimal:
        return QStringLiteral("decimal");
    case GridColumnKind::Float:
        return QStringLiteral("float");
    case GridColumnKind::Date:
        return QStringLiteral("date");
    case GridColumnKind::Time:
        return QStringLiteral("time");
    case GridColumnKind::Timestamp:
        return QStringLiteral("timestamp");
    case GridColumnKind::Boolean:
        return QStringLiteral("boolean");
    case GridColumnKind::Text:
        return QStringLiteral("text");
    case GridColumnKind::Blob:
        return QStringLiteral("blob");
    case GridColumnKind::Other:
        break;
    }
    return QStringLiteral("other");
}

// Wraps one CSV field in double quotes after UTF-8 encoding and doubles each inner quote, so the
// text a"b becomes "a""b". Commas and line breaks inside the field stay as they are, held by the
// quotes.
void appendQuoted(QByteArray& out, const QString& text) {
    out += '"';
    QByteArray bytes = text.toUtf8();
    bytes.replace("\"", "\"\"");
    out += bytes;
    out += '"';
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open,
// short write or failed commit leaves any existing file as it was; error then carries the file's
// message.
bool save(const QString& fileName, const QByteArray& bytes, QString& error) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// A header line of quoted aliases, then one line per row, each line ending in CRLF; every field is
// quoted, so even an empty text is written as a pair of quotes.
QByteArray csvText(const GridExportSource& source) {
    QByteArray out;
    const int columns = source.columnCount();
    for (int c = 0; c < columns; ++c) {
        // A comma goes before every field but the first.
        if (c)
            out += ',';
        appendQuoted(out, source.header(c));
    }
    out += "\r\n";
    for (int r = 0; r < source.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += ',';
            appendQuoted(out, exportText(source.value(r, c)));
        }
        out += "\r\n";
    }
    return out;
}

QByteArray xmlText(const GridExportSource& source) {
    QByteArray out;
    // The writer appends straight into out and escapes attribute values and character data itself.
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    xml.writeStartElement(QStringLiteral("columns"));
    for (int c = 0; c < source.columnCount(); ++c) {
        xml.writeStartElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("name"), source.header(c));
        xml.writeAttribute(QStringLiteral("type"), kindName(source.kind(c)));
        // The scale attribute holds the negated scale field of the dataset column: a stored scale
        // of -2 is written as 2.
        if (source.kind(c) == GridColumnKind::Decimal)
            xml.writeAttribute(QStringLiteral("scale"),
                               QString::number(-source.dataset->columns()[size_t(c)].scale));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    for (int r = 0; r < source.rowCount(); ++r) {
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < source.columnCount(); ++c) {
            const fb::Value& v = source.value(r, c);
            xml.writeStartElement(QStringLiteral("value"));
            xml.writeAttribute(QStringLiteral("column"), source.header(c));
            // A null value gets null="true" and no text, which keeps it apart from an empty
            // string, written as an empty element.
            if (v.isNull())
                xml.writeAttribute(QStringLiteral("null"), QStringLiteral("true"));
            else
                xml.writeCharacters(exportText(v));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Builds the page as a QString with the caption, headers and values escaped, then encodes it as
// UTF-8 to match the meta charset.
QByteArray htmlText(const GridExportSource& source) {
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
            source.caption.toHtmlEscaped() +
            QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\">\n<tr>");
    for (int c = 0; c < source.columnCount(); ++c)
        html += QStringLiteral("<th>") + source.header(c).toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (int r = 0; r < source.rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < source.columnCount(); ++c) {
            // Alignment is chosen per column: numeric kinds are right aligned.
            const bool right = isNumericKind(source.kind(c));
            html += right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            html += exportText(source.value(r, c)).toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

bool exportCsv(const GridExportSource& source, const QString& fileName, QString& error) {
    return save(fileName, csvText(source), error);
}

bool exportXml(const GridExportSource& source, const QString& fileName, QString& error) {
    return save(fileName, xmlText(source), error);
}

bool exportHtml(const GridExportSource& source, const QString& fileName, QString& error) {
    return save(fileName, htmlText(source), error);
}

} // namespace qm::core
