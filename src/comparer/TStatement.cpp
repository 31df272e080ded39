#include "comparer/TStatement.h"

#include <QRegularExpression>

namespace qm::comparer {

bool StmtType::isExecutable(int type) {
    switch (type) {
    case Sql:
    case ProcedureBody:
    case TriggerBody:
    case Description:
    case BlobInsert:
    case BlobUpdate:
    case BlobDelete:
        return true;
    default:
        return false;
    }
}

QString Action::text(int action) {
    switch (action) {
    case Create:
        return QStringLiteral(": create");
    case Alter:
        return QStringLiteral(": alter");
    case Drop:
        return QStringLiteral(": drop");
    case EmptyBody:
        return QStringLiteral(": empty body");
    case RestoreBody:
        return QStringLiteral(": restore body");
    case CreateEmpty:
        return QStringLiteral(": create empty");
    case EmptyBeforeDrop:
        return QStringLiteral(": empty before drop");
    case Description:
        return QStringLiteral(": description");
    case Insert:
        return QStringLiteral(": insert");
    case Update:
        return QStringLiteral(": update");
    case Delete:
        return QStringLiteral(": delete");
    default:
        return {};
    }
}

QStringList splitLines(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

void TStatement::setText(const QString& text) {
    lines = splitLines(text);
}

QString TStatement::shortDescription() const {
    if (objName.isEmpty())
        return lines.isEmpty() ? QString() : lines.first();
    if (kindCode == ObjKind::Column)
        return secondName + QStringLiteral(" (") + objName + QStringLiteral(")") +
               Action::text(Action::Alter);
    return objName + Action::text(actionCode);
}

} // namespace qm::comparer
