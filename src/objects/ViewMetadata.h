#pragma once

#include "core/ColumnTypeName.h"
#include "fb/Attachment.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::objects {

// One column of a view as the "Campos" tab lists it.
struct ViewField {
    QString name;     // "Nome do Campo"
    QString typeName; // "Tipo do Campo" (a double is "DOUBLE" here)
    bool notNull = false;
    core::ColumnType type;

    // "Tamanho do Campo" (characters), "Precisão", "Escala": empty where they do not apply.
    QString sizeText() const;
    QString precisionText() const;
    QString scaleText() const;
};

// The statement the "SQL" tab shows: CREATE VIEW name(, the columns one per line indented by five
// blanks, the last closed by ")", AS, the stored source, ";" on a line of its own. Names are quoted
// where they must be; a source that ends inside a "--" comment is closed before the ";".
QStringList viewDdl(const QString& view, const QStringList& columns, const QString& source);

// The statement that saves the edited text, sent to the server whole so that the stored source keeps
// its lines and comments: the text with a leading CREATE VIEW made CREATE OR ALTER VIEW, so that the
// view keeps its privileges, its descriptions and the objects that use it (a text that starts otherwise,
// e.g. ALTER VIEW or RECREATE VIEW, is the user's choice and stays), and without its closing ";".
QString saveViewStatement(const QString& editedText);

// Reads one view from the system tables in a transaction owned by the caller (started when needed).
class ViewMetadata {
public:
    ViewMetadata(fb::Transaction& transaction, const QString& view);

    // The column names in position order.
    QStringList columnNames();
    // The stored source after AS; empty when the view has none.
    QString source();
    // The lines of the "SQL" tab.
    QStringList LoadViewDDL();
    // The rows of the "Campos" tab in position order.
    std::vector<ViewField> LoadViewFields();

private:
    fb::Transaction& transaction();

    fb::Transaction& m_transaction;
    QString m_view;
};

} // namespace qm::objects
