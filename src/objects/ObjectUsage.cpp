/*
 * Lists the objects that use a given object, as the server records them in RDB$DEPENDENCIES, and
 * builds the warning shown before such an object is renamed. Each user becomes a Portuguese kind
 * word followed by its name. The list that objectUsers returns is joined with commas into the
 * third placeholder of renameWarning.
 */
#include "objects/ObjectUsage.h"

#include "fb/Statement.h"

namespace qm::objects {

namespace {

// Maps a dependent-type code to the word shown before the name. Codes 18 and 19 share "pacote",
// and any code not listed falls back to "objeto", so an unexpected type still gives a readable
// line.
QString kindWord(int dependentType) {
    switch (dependentType) {
    case 0:
        return QStringLiteral("tabela");
    case 1:
        return QStringLiteral("visão");
    case 2:
        return QStringLiteral("automatismo");
    case 3:
        return QStringLiteral("campo computado");
    case 5:
        return QStringLiteral("procedimento");
    case 15:
        return QStringLiteral("função");
    case 18:
    case 19:
        return QStringLiteral("pacote");
    default:
        return QStringLiteral("objeto");
    }
}

} // namespace

QStringList objectUsers(fb::Transaction& transaction, const QString& name, int dependedOnType) {
    fb::Statement st(transaction);
    st.prepare(
        QStringLiteral("SELECT DISTINCT RDB$DEPENDENT_TYPE, TRIM(RDB$DEPENDENT_NAME) FROM RDB$DEPENDENCIES "
                       "WHERE RDB$DEPENDED_ON_NAME = ? AND RDB$DEPENDED_ON_TYPE = ? "
                       "ORDER BY 2, 1"));
    st.execute({fb::Value(name), fb::Value(dependedOnType)});
    QStringList users;
    while (st.fetch()) {
        // DISTINCT works on the raw code, but two codes can give one word, so the contains check
        // drops the repeat. For example, a package listed under both 18 and 19 appears once.
        const QString user = kindWord(int(st.value(0).as<int64_t>())) + u' ' + st.value(1).toString();
        if (!users.contains(user))
            users << user;
    }
    return users;
}

// QString::arg with three strings fills %1, %2 and %3 in one pass. The users list is joined with
// ", " into %3.
QString renameWarning(const QString& subject, const QString& name, const QStringList& users) {
    return QStringLiteral(
               "%1 %2 está em uso: %3.\n\nRenomear é apagar e criar de novo, e o Firebird não apaga "
               "o que está em uso: o servidor vai recusar o script até que esses objetos deixem de "
               "usá-lo. Deseja executar o script mesmo assim?")
        .arg(subject, name, users.join(QStringLiteral(", ")));
}

} // namespace qm::objects
