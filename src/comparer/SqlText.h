#pragma once

#include <QString>

namespace qm::comparer {

// The text, followed by a line break when it ends inside a "--" comment (endsInsideLineComment): a text taken from the system
// tables (a body, a default, an expression) ends this way when its author put a comment last, and
// Firebird keeps it.
QString closeLineComment(const QString& text);

// The text without the blanks and comments it starts with.
QString skipLeadingComments(const QString& text);

} // namespace qm::comparer
