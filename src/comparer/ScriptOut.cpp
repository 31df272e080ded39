#include "comparer/ScriptOut.h"

namespace qm::comparer {

namespace {

bool isBody(int type) {
    return type == out::ProcedureBody || type == out::TriggerBody;
}

bool isWork(int type) {
    return type == out::Sql || isBody(type) || type == out::Description;
}

} // namespace

bool ScriptBuffer::hasWork() const {
    for (const auto& s : m_statements)
        if (isWork(s.type))
            return true;
    return false;
}

QString ScriptBuffer::render(bool generateCommit) const {
    QString text;
    bool termOpen = false;
    const QString eol = QStringLiteral("\r\n");
    for (const auto& s : m_statements) {
        if (isBody(s.type) && !termOpen) {
            text += QStringLiteral("SET TERM ^ ;") + eol;
            termOpen = true;
        } else if (!isBody(s.type) && s.type != out::Comment && termOpen) {
            text += QStringLiteral("SET TERM ; ^") + eol;
            termOpen = false;
        }
        const QString body = s.text.trimmed();
        if (isBody(s.type)) {
            text += body + QStringLiteral("^") + eol;
        } else if (s.type == out::Comment) {
            text += body + eol;
        } else if (s.kind == out::View && body.contains(QLatin1Char('\n'))) {
            text += body + eol + QStringLiteral(";") + eol;
        } else {
            text += body + QStringLiteral(";") + eol;
        }
        if (generateCommit && isWork(s.type))
            text += (termOpen ? QStringLiteral("COMMIT WORK ^") : QStringLiteral("COMMIT WORK;")) + eol;
    }
    if (termOpen)
        text += QStringLiteral("SET TERM ; ^") + eol;
    return text;
}

} // namespace qm::comparer
