// Times opening the procedures window on a large procedure: 3,000 lines of source, 50 parameters
// (25 in, 25 out) and 200 objects it depends on, from the window's creation to the window filled
// (parameters, source, dependencies, DDL tab), against isql-fb running the window's three queries on
// the same procedure (output to /dev/null).
//
//   bench_procwindow [--dir DIR] [--runs N]
//
// The database is built once in DIR (default /tmp/qm-bench-procwindow) and reused.
#include "core/DatabaseConnection.h"
#include "core/ObjectKinds.h"
#include "core/TItemKind.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "objects/TfrmProcWnd.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>

namespace {

// Each of the 200 tables is read by one SELECT in the body, which gives 200 dependencies.
constexpr int Dependencies = 200;
constexpr int Parameters = 25; // of each direction
constexpr int Lines = 3000;

// Counts the lines to exactly Lines. The header, 25 inputs, RETURNS and 25 outputs come to 52
// lines, and AS, DECLARE and BEGIN bring this to 55. The 200 SELECTs reach 255, filler continues
// up to 2,998, and SUSPEND and END make 3,000.
QString procedureText() {
    QStringList lines;
    lines << QStringLiteral("CREATE PROCEDURE BIG_PROC (");
    // Input types cycle on i % 3: IN_0 NUMERIC(18,4), IN_1 VARCHAR(60), IN_2 INTEGER. The last
    // parameter closes the list with ")" instead of ",".
    for (int i = 0; i < Parameters; ++i)
        lines << QStringLiteral("    IN_%1 %2%3")
                     .arg(i)
                     .arg(i % 3 == 0   ? "NUMERIC(18,4)"
                          : i % 3 == 1 ? "VARCHAR(60)"
                                       : "INTEGER")
                     .arg(i + 1 < Parameters ? "," : ")");
    lines << QStringLiteral("RETURNS (");
    // Output types alternate, even i BIGINT and odd i VARCHAR(40), with the same closing ")" on
    // the last.
    for (int i = 0; i < Parameters; ++i)
        lines << QStringLiteral("    OUT_%1 %2%3")
                     .arg(i)
                     .arg(i % 2 == 0 ? "BIGINT" : "VARCHAR(40)")
                     .arg(i + 1 < Parameters ? "," : ")");
    lines << QStringLiteral("AS") << QStringLiteral("DECLARE VARIABLE N INTEGER;") << QStringLiteral("BEGIN");
    for (int i = 0; i < Dependencies; ++i)
        lines << QStringLiteral("  SELECT FIRST 1 ID FROM TAB_%1 WHERE NOME <> '' INTO :N;").arg(i);
    // Filler lines are numbered from 1 so each line's text differs.
    int filler = 0;
    while (lines.size() < Lines - 2)
        lines
            << QStringLiteral("  N = N + %1; /* line of filler text to make the body long */").arg(++filler);
    lines << QStringLiteral("  SUSPEND;") << QStringLiteral("END");
    return lines.join(u'\n');
}

// Builds only when the file is missing, through path.tmp and a final rename. The tables are
// committed in their own transaction first, so they exist when the procedure that reads them is
// created.
void build(const QString& path) {
    if (QFile::exists(path))
        return;
    std::fprintf(stderr, "building %s...\n", qPrintable(path));
    fb::CreateParams create;
    create.connect.database = path + QStringLiteral(".tmp");
    create.connect.user = QStringLiteral("SYSDBA");
    QFile::remove(create.connect.database);
    fb::Attachment db = fb::Attachment::create(create);
    {
        fb::Transaction tr(db);
        for (int i = 0; i < Dependencies; ++i)
            tr.executeImmediate(QStringLiteral("CREATE TABLE TAB_%1 (ID INTEGER, NOME VARCHAR(20))").arg(i));
        tr.commit();
    }
    fb::Transaction tr(db);
    tr.executeImmediate(procedureText());
    tr.commit();
    db.detach();
    QFile::rename(create.connect.database, path);
}

// The script is rewritten on each call, and the figure returned is in milliseconds, nsecsElapsed
// divided by 1e6.
double isqlSeconds(const QString& path, const QString& dir) {
    const QString script = dir + QStringLiteral("/queries.sql");
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    // SET BLOB ALL makes isql print the blob source. Parameter type 0 selects the inputs and 1 the
    // outputs, followed by the source and the distinct depended-on names with their fields.
    f.write("SET BLOB ALL;\n"
            "SELECT P.*, F.* FROM RDB$PROCEDURE_PARAMETERS P LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
            "P.RDB$FIELD_SOURCE WHERE P.RDB$PROCEDURE_NAME = 'BIG_PROC' AND P.RDB$PARAMETER_TYPE = 0;\n"
            "SELECT P.*, F.* FROM RDB$PROCEDURE_PARAMETERS P LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
            "P.RDB$FIELD_SOURCE WHERE P.RDB$PROCEDURE_NAME = 'BIG_PROC' AND P.RDB$PARAMETER_TYPE = 1;\n"
            "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'BIG_PROC';\n"
            "SELECT DISTINCT RDB$DEPENDED_ON_NAME, RDB$FIELD_NAME FROM RDB$DEPENDENCIES WHERE RDB$FIELD_NAME "
            "IS NOT NULL AND RDB$DEPENDENT_NAME = 'BIG_PROC';\n");
    f.close();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("-q"), QStringLiteral("-i"), script, path});
    isql.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

// Gives 0 for an empty list; with an even count it returns the upper middle value.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so the window is drawn without a display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    QString dir = QStringLiteral("/tmp/qm-bench-procwindow");
    int runs = 7;
    const QStringList args = app.arguments();
    // Reads flag and value pairs, skipping unknown arguments and a last flag that has no value.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--dir"))
            dir = args[i + 1];
        else if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    QDir().mkpath(dir);
    // The sizes are constants, so one fixed file name is enough.
    const QString path = dir + QStringLiteral("/procwindow.fdb");
    try {
        build(path);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    // isql first, alone on the file (an embedded engine in another process cannot share it).
    QList<double> isql;
    for (int i = 0; i < runs; ++i)
        isql << isqlSeconds(path, dir);

    // Every question is printed and given Answer{true, {}}, so no dialog waits for input during
    // the runs.
    qm::widgets::Ask::setHandler([](const qm::widgets::Ask::Request& r) {
        std::fprintf(stderr, "asked: %s\n", qPrintable(r.text));
        return qm::widgets::Ask::Answer{true, {}};
    });
    QList<double> ours;
    int lines = 0, inputs = 0, outputs = 0, dependencies = 0;
    {
        // One connection serves every run, so only window work is timed and not the connect.
        auto connection = std::make_shared<qm::core::DatabaseConnection>(
            qm::core::ConnectionValues{path, {}, QStringLiteral("SYSDBA"), {}, {}, {}});
        connection->connect();
        // The record names the object the window opens: kind Procedimentos and object BIG_PROC in
        // this database.
        qm::core::TItemKind record;
        record.Kind = qm::core::kind::Procedimentos;
        record.ObjectName = QStringLiteral("BIG_PROC");
        record.DatabaseName = path;
        record.UserName = QStringLiteral("SYSDBA");
        record.Database = connection;
        // Each iteration constructs a new window and destroys it at the end of the loop body, so
        // every run times a full creation.
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            qm::objects::TfrmProcWnd w(record);
            w.resize(1000, 700);
            w.show();
            QApplication::processEvents(); // the window is drawn
            // The time is read after processEvents, so drawing the window is counted.
            ours << t.nsecsElapsed() / 1e6;
            // Overwritten on each run, so the printed counts come from the last window's DDL text
            // and grids.
            lines = w.synDDL->lines();
            inputs = w.grdInput->rowCount();
            outputs = w.grdOutput->rowCount();
            dependencies = w.grdDependencias->rowCount();
        }
    }
    std::printf("procedure: %d source lines, %d inputs, %d outputs, %d dependencies\n", lines, inputs,
                outputs, dependencies);
    std::printf("isql-fb, the window's queries: median %.1f ms (process start included)\n", median(isql));
    // A ratio above 1 means the window took longer than isql-fb, whose time includes its process
    // start.
    std::printf("procedures window created, filled and drawn: median %.1f ms (ratio %.2f)\n", median(ours),
                median(ours) / median(isql));
    return 0;
}
