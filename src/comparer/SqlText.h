#pragma once

#include <QString>

namespace qm::comparer {

// True when the SQL text ends inside a "--" comment, so that whatever is written after it on the same
// line (a terminator, a comma, a bracket, another clause) would be part of the comment. Strings,
// quoted names and block comments are skipped as the server reads them.
bool endsInLineComment(const QString& text);

// The text, followed by a line break when it ends inside a "--" comment: a text taken from the system
// tables (a body, a default, an expression) ends this way when its author put a comment last, and
// Firebird keeps it.
QString closeLineComment(const QString& text);

// The text without the blanks and comments it starts with.
QString skipLeadingComments(const QString& text);

} // namespace qm::comparer
