/*
 * Builds the SET TERM scripts that save a Firebird package or show its DDL, and reads a package's
 * header, body and members from the system tables. Both script builders go through
 * headerStatement, which puts the keywords and the quoted name before AS and ends the text with
 * "^". They also go through setTerm, which wraps the statements in the SET TERM pair.
 * PackageMetadata borrows the caller's transaction and starts it when it is inactive. definition
 * reads RDB$PACKAGES first and reads the members only when the package row exists.
 */
#include "objects/PackageMetadata.h"

#include "comparer/SqlText.h"
#include "core/Identifiers.h"
#include "fb/Statement.h"

namespace qm::objects {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// All three columns may be NULL. definition turns a NULL text into an empty one, and a NULL flag
// into an invalid body.
const QString PackageStatement =
    QStringLiteral("SELECT RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE, RDB$VALID_BODY_FLAG\n"
                   "FROM RDB$PACKAGES WHERE RDB$PACKAGE_NAME = ?");

// Procedures first, then functions, each by name.
const QString MembersStatement =
    QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), 0, RDB$PRIVATE_FLAG FROM RDB$PROCEDURES\n"
                   "WHERE RDB$PACKAGE_NAME = ?\n"
                   "UNION ALL\n"
                   "SELECT TRIM(RDB$FUNCTION_NAME), 1, RDB$PRIVATE_FLAG FROM RDB$FUNCTIONS\n"
                   "WHERE RDB$PACKAGE_NAME = ?\n"
                   "ORDER BY 2, 1");

// For two statements A and B this gives "SET TERM ^ ;", "", A, "", B, "", "SET TERM ; ^". An empty
// list gives only the two SET TERM lines with one blank line between them.
QStringList setTerm(const QStringList& statements) {
    QStringList lines{QStringLiteral("SET TERM ^ ;"), QString()};
    for (const QString& s : statements)
        lines << s << QString();
    lines << QStringLiteral("SET TERM ; ^");
    return lines;
}

// closeLineComment runs before "^" is appended, so text ending inside a "--" comment does not take
// in the terminator. For package P the result is "ALTER PACKAGE P AS", CRLF, then the text ending
// in "^".
QString headerStatement(const QString& keywords, const QString& package, const QString& text) {
    return keywords + core::quoteIdentifier(package) + QStringLiteral(" AS") + CRLF +
           comparer::closeLineComment(text) + u'^';
}

} // namespace

// The header is tested untrimmed and the body trimmed. A body of blanks only writes no RECREATE,
// while any non-empty header text is sent. With both empty, the script is just the SET TERM pair.
QString savePackageScript(const QString& package, const QString& header, const QString& body) {
    QStringList statements;
    if (!header.isEmpty())
        statements << headerStatement(QStringLiteral("ALTER PACKAGE "), package, header);
    if (!body.trimmed().isEmpty())
        statements << headerStatement(QStringLiteral("RECREATE PACKAGE BODY "), package, body);
    return setTerm(statements).join(CRLF);
}

// Unlike the save script, CREATE OR ALTER is always emitted, even for an empty header.
QStringList generatePackageDdl(const QString& package, const QString& header, const QString& body) {
    QStringList statements{headerStatement(QStringLiteral("CREATE OR ALTER PACKAGE "), package, header)};
    if (!body.trimmed().isEmpty())
        statements << headerStatement(QStringLiteral("RECREATE PACKAGE BODY "), package, body);
    return setTerm(statements);
}

// The lines are returned separately for the caller to join. Header and body each end with "end^"
// inside the SET TERM pair.
QStringList newPackageTemplate() {
    return {QStringLiteral("SET TERM ^ ;"),
            QString(),
            QStringLiteral("CREATE PACKAGE NOVO_PACOTE AS"),
            QStringLiteral("begin"),
            QStringLiteral("  procedure NOVO_PROCEDIMENTO (NOVO_PARAMETRO integer);"),
            QStringLiteral("  function NOVA_FUNCAO (NOVO_PARAMETRO integer) returns integer;"),
            QStringLiteral("end^"),
            QString(),
            QStringLiteral("CREATE PACKAGE BODY NOVO_PACOTE AS"),
            QStringLiteral("begin"),
            QStringLiteral("  procedure NOVO_PROCEDIMENTO (NOVO_PARAMETRO integer)"),
            QStringLiteral("  as"),
            QStringLiteral("  begin"),
            QStringLiteral("    /* Texto do Procedimento */"),
            QStringLiteral("  end"),
            QString(),
            QStringLiteral("  function NOVA_FUNCAO (NOVO_PARAMETRO integer) returns integer"),
            QStringLiteral("  as"),
            QStringLiteral("  begin"),
            QStringLiteral("    return NOVO_PARAMETRO;"),
            QStringLiteral("  end"),
            QStringLiteral("end^"),
            QString(),
            QStringLiteral("SET TERM ; ^")};
}

PackageMetadata::PackageMetadata(fb::Transaction& transaction, const QString& package)
    : m_transaction(transaction), m_package(package) {}

// Starts the borrowed transaction only when it is inactive. Commit or rollback stays with the
// caller.
fb::Transaction& PackageMetadata::transaction() {
    if (!m_transaction.isActive())
        m_transaction.start();
    return m_transaction;
}

PackageDefinition PackageMetadata::definition() {
    PackageDefinition d;
    {
        // The package statement lives in its own scope, so it is gone before the member query
        // prepares its own statement on the same transaction.
        fb::Statement st(transaction());
        st.prepare(PackageStatement);
        st.execute({fb::Value(m_package)});
        // With no row, found stays false and the members are never read.
        if (!st.fetch())
            return d;
        d.found = true;
        d.header = st.isNull(0) ? QString() : st.value(0).toString();
        d.body = st.isNull(1) ? QString() : st.value(1).toString();
        // The flag is read as trimmed text and compared with 1, so NULL or any other value gives
        // an invalid body.
        d.validBody = !st.isNull(2) && st.value(2).toString().trimmed().toInt() == 1;
    }
    fb::Statement st(transaction());
    st.prepare(MembersStatement);
    st.execute({fb::Value(m_package), fb::Value(m_package)});
    // Rows arrive with procedures first, then functions. The second column, 0 or 1, sets function.
    // A NULL private flag counts as public.
    while (st.fetch())
        d.members.push_back({st.value(0).toString(), st.value(1).toString().trimmed().toInt() == 1,
                             !st.isNull(2) && st.value(2).toString().trimmed().toInt() == 1});
    return d;
}

} // namespace qm::objects
