// The texts of the grant manager: GRANT and REVOKE statements, what applies where, and the user
// statements with their masked copies.
#include "objects/GrantReader.h"
#include "objects/GrantStatements.h"
#include "objects/UserAdmin.h"

#include <QtTest>

using namespace qm::objects;

// Checks, with no database, the text builders of the grant manager: GRANT and REVOKE statements
// built from a grantee kind, an object group and a privilege; the table of which privileges apply
// to which group; the user statements whose password is masked in a shown copy; the test that
// tells a host-served database location from a local one; and the name and input checks for new
// users. Each data-driven slot has a _data method that fills a row table. The slot then QFETCHes
// those columns in the same order and compares one call per column. The metatype declarations let
// the enums travel through QTest columns.
Q_DECLARE_METATYPE(GranteeKind)
Q_DECLARE_METATYPE(ObjectGroup)
Q_DECLARE_METATYPE(Privilege)

class TestGrantTexts : public QObject {
    Q_OBJECT
private slots:
    // The rows show the rules. Every grantee kind except a role gets its kind word before the
    // name. Procedure, function and package objects get their kind word after ON, while tables and
    // views get none.
    void statements_data() {
        QTest::addColumn<GranteeKind>("kind");
        QTest::addColumn<QString>("grantee");
        QTest::addColumn<ObjectGroup>("group");
        QTest::addColumn<QString>("object");
        QTest::addColumn<Privilege>("privilege");
        QTest::addColumn<QString>("grant");
        QTest::addColumn<QString>("grantWithOption");
        QTest::addColumn<QString>("revoke");
        QTest::newRow("table to procedure")
            << GranteeKind::Procedure << "CALC" << ObjectGroup::Table << "CLIENTES" << Privilege::Select
            << "GRANT SELECT ON CLIENTES TO PROCEDURE CALC;"
            << "GRANT SELECT ON CLIENTES TO PROCEDURE CALC WITH GRANT OPTION;"
            << "REVOKE SELECT ON CLIENTES FROM PROCEDURE CALC;";
        QTest::newRow("user") << GranteeKind::User << "JOE" << ObjectGroup::View << "V_CLI"
                              << Privilege::References << "GRANT REFERENCES ON V_CLI TO USER JOE;"
                              << "GRANT REFERENCES ON V_CLI TO USER JOE WITH GRANT OPTION;"
                              << "REVOKE REFERENCES ON V_CLI FROM USER JOE;";
        // A role grantee is written bare, as in TO VENDAS, with no kind word, in both GRANT and
        // REVOKE.
        QTest::newRow("procedure object") << GranteeKind::Role << "VENDAS" << ObjectGroup::Procedure << "P"
                                          << Privilege::Execute << "GRANT EXECUTE ON PROCEDURE P TO VENDAS;"
                                          << "GRANT EXECUTE ON PROCEDURE P TO VENDAS WITH GRANT OPTION;"
                                          << "REVOKE EXECUTE ON PROCEDURE P FROM VENDAS;";
        QTest::newRow("function to function")
            << GranteeKind::Function << "F1" << ObjectGroup::Function << "F2" << Privilege::Execute
            << "GRANT EXECUTE ON FUNCTION F2 TO FUNCTION F1;"
            << "GRANT EXECUTE ON FUNCTION F2 TO FUNCTION F1 WITH GRANT OPTION;"
            << "REVOKE EXECUTE ON FUNCTION F2 FROM FUNCTION F1;";
        QTest::newRow("package to package")
            << GranteeKind::Package << "PK1" << ObjectGroup::Package << "PK2" << Privilege::Execute
            << "GRANT EXECUTE ON PACKAGE PK2 TO PACKAGE PK1;"
            << "GRANT EXECUTE ON PACKAGE PK2 TO PACKAGE PK1 WITH GRANT OPTION;"
            << "REVOKE EXECUTE ON PACKAGE PK2 FROM PACKAGE PK1;";
        QTest::newRow("view and trigger grantees")
            << GranteeKind::Trigger << "TR_A" << ObjectGroup::Table << "T" << Privilege::Update
            << "GRANT UPDATE ON T TO TRIGGER TR_A;"
            << "GRANT UPDATE ON T TO TRIGGER TR_A WITH GRANT OPTION;"
            << "REVOKE UPDATE ON T FROM TRIGGER TR_A;";
        // Names that are not plain upper-case identifiers are double-quoted and their inner double
        // quotes doubled, so Mixed "Q" becomes "Mixed ""Q"""; the accented lower-case grantee is
        // quoted with its case kept.
        QTest::newRow("quoted names")
            << GranteeKind::View << "minha visão" << ObjectGroup::Table << "Mixed \"Q\"" << Privilege::Delete
            << "GRANT DELETE ON \"Mixed \"\"Q\"\"\" TO VIEW \"minha visão\";"
            << "GRANT DELETE ON \"Mixed \"\"Q\"\"\" TO VIEW \"minha visão\" WITH GRANT "
               "OPTION;"
            << "REVOKE DELETE ON \"Mixed \"\"Q\"\"\" FROM VIEW \"minha visão\";";
        // A reserved word is quoted even when already upper case (ORDER), and a lower-case name is
        // quoted rather than upper-cased (user).
        QTest::newRow("reserved words") << GranteeKind::User << "user" << ObjectGroup::Table << "ORDER"
                                        << Privilege::Insert << "GRANT INSERT ON \"ORDER\" TO USER \"user\";"
                                        << "GRANT INSERT ON \"ORDER\" TO USER \"user\" WITH GRANT OPTION;"
                                        << "REVOKE INSERT ON \"ORDER\" FROM USER \"user\";";
    }
    // With the flag true the same inputs only gain WITH GRANT OPTION before the semicolon; REVOKE
    // takes no flag and uses FROM.
    void statements() {
        QFETCH(GranteeKind, kind);
        QFETCH(QString, grantee);
        QFETCH(ObjectGroup, group);
        QFETCH(QString, object);
        QFETCH(Privilege, privilege);
        QFETCH(QString, grant);
        QFETCH(QString, grantWithOption);
        QFETCH(QString, revoke);
        QCOMPARE(grantStatement(kind, grantee, group, object, privilege, false), grant);
        QCOMPARE(grantStatement(kind, grantee, group, object, privilege, true), grantWithOption);
        QCOMPARE(revokeStatement(kind, grantee, group, object, privilege), revoke);
    }

    // Checked for every privilege: tables and views accept all but EXECUTE, while procedures,
    // functions and packages accept EXECUTE alone.
    void applicability() {
        for (ObjectGroup g : {ObjectGroup::Table, ObjectGroup::View})
            for (Privilege p : AllPrivileges)
                QCOMPARE(applies(g, p), p != Privilege::Execute);
        for (ObjectGroup g : {ObjectGroup::Procedure, ObjectGroup::Function, ObjectGroup::Package})
            for (Privilege p : AllPrivileges)
                QCOMPARE(applies(g, p), p == Privilege::Execute);
    }

    // The password is in the statement run, as a literal, and never in the one shown.
    void userStatements() {
        // In the run text the quote inside it's is doubled to 'it''s'. The shown copy has eight
        // asterisks here for a 4-character password and below for an 8-character one.
        const SecretStatement create = UserAdmin::createUser(QStringLiteral("ANA"), QStringLiteral("it's"));
        QCOMPARE(create.text, QStringLiteral("CREATE USER ANA PASSWORD 'it''s';"));
        QCOMPARE(create.shown, QStringLiteral("CREATE USER ANA PASSWORD '********';"));
        // A lower-case accented user name is quoted, and a password spelled like a keyword stays
        // an ordinary literal.
        const SecretStatement alter =
            UserAdmin::changePassword(QStringLiteral("joão"), QStringLiteral("PASSWORD"));
        QCOMPARE(alter.text, QStringLiteral("ALTER USER \"joão\" PASSWORD 'PASSWORD';"));
        QCOMPARE(alter.shown, QStringLiteral("ALTER USER \"joão\" PASSWORD '********';"));
        // Mixed is quoted because of its lower-case letters, as the other builders do.
        QCOMPARE(UserAdmin::dropUser(QStringLiteral("Mixed")), QStringLiteral("DROP USER \"Mixed\";"));
        QCOMPARE(UserAdmin::grantRole(QStringLiteral("VENDAS"), QStringLiteral("ANA"), false),
                 QStringLiteral("GRANT VENDAS TO ANA;"));
        // The role comes first and the user second; RDB$ADMIN stays bare with its dollar sign,
        // while a name with a blank is quoted, and true adds WITH ADMIN OPTION.
        QCOMPARE(UserAdmin::grantRole(QStringLiteral("RDB$ADMIN"), QStringLiteral("a b"), true),
                 QStringLiteral("GRANT RDB$ADMIN TO \"a b\" WITH ADMIN OPTION;"));
    }

    // Only rows with a host before the colon, with or without /port, are served; a bare path, a
    // colon inside a path, an alias and a one-letter drive prefix are local.
    void locations_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("served");
        QTest::newRow("path") << "/data/a.fdb" << false;
        QTest::newRow("colon in the path") << "/data/a:b.fdb" << false;
        QTest::newRow("alias") << "employee" << false;
        QTest::newRow("host") << "localhost:/data/a.fdb" << true;
        QTest::newRow("host and port") << "db.example/3051:/data/a.fdb" << true;
        QTest::newRow("host and alias") << "server:employee" << true;
        QTest::newRow("drive letter") << "C:\\data\\a.fdb" << false;
    }
    void locations() {
        QFETCH(QString, location);
        QFETCH(bool, served);
        QCOMPARE(servedLocation(location), served);
    }

    // Typed names are trimmed, and upper-cased only when the result is a plain identifier; a blank
    // inside, an accent or a reserved word keeps the typed case.
    void newUserNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "  ana_2 "
                               << "ANA_2";
        QTest::newRow("blank inside") << "ana maria"
                                      << "ana maria";
        QTest::newRow("accent") << "joão"
                                << "joão";
        QTest::newRow("reserved word") << "user"
                                       << "user";
        QTest::newRow("upper already") << "SYSDBA"
                                       << "SYSDBA";
    }
    void newUserNames() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(UserAdmin::newUserName(typed), stored);
    }

    void problems() {
        using UserAdmin::Problem;
        // A name of one blank counts as no name even though the passwords match. The last row
        // shows passwords are compared untrimmed, so " a " twice passes.
        QCOMPARE(UserAdmin::problem(" ", "a", "a"), Problem::NoName);
        QCOMPARE(UserAdmin::problem("A", "", ""), Problem::NoPassword);
        QCOMPARE(UserAdmin::problem("A", "abc", "abd"), Problem::Mismatch);
        QCOMPARE(UserAdmin::problem("A", " a ", " a "), Problem::None);
    }
};

// Runs the slots under a QCoreApplication, with no GUI application created.
QTEST_GUILESS_MAIN(TestGrantTexts)
#include "tst_granttexts.moc"
