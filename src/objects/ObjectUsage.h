#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Transaction;
}

namespace qm::objects {

// The codes RDB$DEPENDENCIES gives the object kinds a work list drops and creates again.
namespace dependedOn {
constexpr int Exception = 7;
constexpr int Generator = 14;
constexpr int Function = 15;
} // namespace dependedOn

// The objects whose definition or code uses an object, as the server records it: "automatismo T_BI",
// "procedimento P_NOVO", ... in name order, each once. Firebird refuses to drop an object that is used.
// Throws fb::Error.
QStringList objectUsers(fb::Transaction& transaction, const QString& name, int dependedOnType);

// The warning shown before an object that is used is dropped and created again under a new name;
// subject is "O gerador", "A exceção", "A UDF".
QString renameWarning(const QString& subject, const QString& name, const QStringList& users);

} // namespace qm::objects
