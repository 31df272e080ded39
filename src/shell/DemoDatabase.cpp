/*
 * Creates and registers the sample database once. When the registered-databases file already
 * exists, nothing happens. Otherwise demo.fdb is made if absent, with Script run in one
 * transaction and Rows in a second. A single record pointing at it is then saved as the new
 * registered-databases file. A creation error removes the file and comes back as its message, and
 * a save error comes back through save's error text.
 */
#include "shell/DemoDatabase.h"

#include "core/RegisteredDatabases.h"
#include "fb/Error.h"

#include <QDir>
#include <QFile>

namespace qm::shell::demo {

namespace {

// The statements run in order, and later ones use earlier ones: domains before tables, the
// sequence before the trigger, the tables before the view and procedure. A statement that fails is
// skipped, so whatever uses its object fails too.
const char* const Script[] = {
    "CREATE DOMAIN D_NOME AS VARCHAR(60) CHARACTER SET UTF8",
    "CREATE DOMAIN D_VALOR AS NUMERIC(15,2) DEFAULT 0 NOT NULL",
    "CREATE TABLE CLIENTES (ID INTEGER NOT NULL PRIMARY KEY, NOME D_NOME NOT NULL, CIDADE VARCHAR(40), "
    "CRIADO_EM TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE PRODUTOS (ID INTEGER NOT NULL PRIMARY KEY, DESCRICAO D_NOME NOT NULL, PRECO D_VALOR)",
    "CREATE TABLE PEDIDOS (ID INTEGER NOT NULL PRIMARY KEY, CLIENTE_ID INTEGER NOT NULL REFERENCES "
    "CLIENTES(ID), "
    "DATA DATE DEFAULT CURRENT_DATE, TOTAL D_VALOR)",
    "CREATE INDEX IDX_CLIENTES_NOME ON CLIENTES (NOME)",
    "CREATE SEQUENCE GEN_CLIENTES_ID",
    "CREATE SEQUENCE GEN_PEDIDOS_ID",
    "CREATE EXCEPTION E_CLIENTE_INVALIDO 'Cliente inválido'",
    "CREATE ROLE VENDEDOR",
    "CREATE TRIGGER CLIENTES_BI FOR CLIENTES ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
    "IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_CLIENTES_ID; END",
    "CREATE VIEW V_PEDIDOS_CLIENTES (PEDIDO, CLIENTE, TOTAL) AS SELECT P.ID, C.NOME, P.TOTAL FROM PEDIDOS P "
    "JOIN CLIENTES C ON C.ID = P.CLIENTE_ID",
    "CREATE PROCEDURE TOTAL_CLIENTE (CLIENTE INTEGER) RETURNS (TOTAL NUMERIC(15,2)) AS BEGIN "
    "SELECT COALESCE(SUM(TOTAL), 0) FROM PEDIDOS WHERE CLIENTE_ID = :CLIENTE INTO :TOTAL; SUSPEND; END",
    "DECLARE EXTERNAL FUNCTION DEMO_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE ENTRY_POINT "
    "'IB_UDF_abs' "
    "MODULE_NAME 'ib_udf'",
};

// The rows insert fixed ids without going through the trigger's sequence, so the last statement
// sets the sequence to the highest customer id, 3.
const char* const Rows[] = {
    "INSERT INTO CLIENTES (ID, NOME, CIDADE) VALUES (1, 'Ana Souza', 'Recife')",
    "INSERT INTO CLIENTES (ID, NOME, CIDADE) VALUES (2, 'Bruno Lima', 'Curitiba')",
    "INSERT INTO CLIENTES (ID, NOME, CIDADE) VALUES (3, 'Carla Dias', 'Belém')",
    "INSERT INTO PRODUTOS (ID, DESCRICAO, PRECO) VALUES (1, 'Caderno', 12.50)",
    "INSERT INTO PRODUTOS (ID, DESCRICAO, PRECO) VALUES (2, 'Caneta', 3.20)",
    "INSERT INTO PEDIDOS (ID, CLIENTE_ID, TOTAL) VALUES (1, 1, 15.70)",
    "INSERT INTO PEDIDOS (ID, CLIENTE_ID, TOTAL) VALUES (2, 2, 25.00)",
    "ALTER SEQUENCE GEN_CLIENTES_ID RESTART WITH 3",
};

} // namespace

QString ensureDemoDatabase(const QString& homeDir, const QString& databasesPath) {
    // Only the absence of the registered-databases file starts anything, so the sample is offered
    // to a home that has none.
    if (QFile::exists(databasesPath))
        return {};
    const QString dir = homeDir + QStringLiteral("/demo");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/demo.fdb");
    try {
        // An existing demo.fdb is kept and only registered again.
        if (!QFile::exists(path)) {
            fb::CreateParams create;
            create.connect.database = path;
            create.connect.user = QStringLiteral("SYSDBA");
            create.defaultCharset = QStringLiteral("UTF8");
            fb::Attachment db = fb::Attachment::create(create);
            {
                fb::Transaction ddl(db);
                for (const char* sql : Script) {
                    try {
                        ddl.executeImmediate(QString::fromUtf8(sql));
                    } catch (const fb::Error&) {
                        // The UDF library may be missing: the sample stays useful without it.
                    }
                }
                ddl.commit();
            }
            fb::Transaction data(db);
            // Unlike a DDL statement, a failed insert throws to the outer catch.
            for (const char* sql : Rows)
                data.executeImmediate(QString::fromUtf8(sql));
            data.commit();
            db.detach();
        }
    } catch (const fb::Error& e) {
        // Every throw comes from inside the creation branch, so only a file this call began to
        // create is removed.
        QFile::remove(path);
        return e.message();
    }
    const core::TItemKind r = core::RegisteredDatabases::makeRecord(
        ConnectionName, path, {}, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), {},
        QStringLiteral("Firebird_2_5"));
    QString error;
    core::RegisteredDatabases::save(databasesPath, {r}, &error);
    return error;
}

} // namespace qm::shell::demo
