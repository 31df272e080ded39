/*
 * Opens a separate SYSDBA attachment, runs one query and returns each row as its values joined by
 * "|", with NULL as "<null>".
 */
#include "support/QueryRows.h"

#include "fb/Statement.h"

namespace qm::test {

QStringList queryRows(const QString& database, const QString& sql) {
    fb::ConnectParams params;
    params.database = database;
    params.user = QStringLiteral("SYSDBA");
    auto attachment = fb::Attachment::attach(params);
    QStringList list;
    {
        fb::Transaction tr(attachment);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        while (st.fetch()) {
            QStringList values;
            for (const fb::Value& v : st.row())
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            list << values.join(QLatin1Char('|'));
        }
    }
    attachment.detach();
    return list;
}

} // namespace qm::test
