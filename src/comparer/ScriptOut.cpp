/*
 * Decides whether a ScriptBuffer holds work, meaning SQL, procedure or trigger bodies, or
 * descriptions. hasDifferences also counts comments flagged as differences.
 */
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

bool ScriptBuffer::hasDifferences() const {
    for (const auto& s : m_statements)
        if (isWork(s.type) || s.difference)
            return true;
    return false;
}

} // namespace qm::comparer
