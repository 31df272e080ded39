// The data export's engine on its own: every row of a query written as INSERT (or UPDATE) statements to
// a file, as the export window does on its background job. run.py times it against quillmarsh-cli query
// writing the same rows as CSV.
//
//   bench_export DATABASE SQL FILE [--update] [--table NAME]
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "sqltools/TCampos.h"
#include "tables/DataExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_export DATABASE SQL FILE [--update] [--table NAME]\n");
        return 2;
    }
    const bool update = args.contains(QStringLiteral("--update"));
    const qsizetype tableAt = args.indexOf(QStringLiteral("--table"));
    try {
        fb::ConnectParams params;
        params.database = args[0];
        params.user = QStringLiteral("SYSDBA");
        fb::Attachment attachment = fb::Attachment::attach(params);
        fb::Transaction transaction(attachment, {fb::Isolation::Concurrency, true, 0, true});
        fb::Statement described(transaction);
        described.prepare(args[1]);
        qm::tables::ExportOptions options;
        options.kind = update ? qm::tables::ExportKind::Update : qm::tables::ExportKind::Insert;
        options.fields =
            qm::tables::exportFieldList(qm::sqltools::resultColumnDescriptors(described.columns()));
        options.table = tableAt >= 0 && tableAt + 1 < args.size() ? args[tableAt + 1]
                                                                  : described.columns().front().relation;
        if (update) {
            options.fields.front().update = false;
            options.fields.front().where = true;
        }
        QElapsedTimer timer;
        timer.start();
        const qint64 rows = qm::tables::exportToFile(transaction, args[1], {}, options, args[2]);
        std::printf("%lld rows in %.3f s\n", static_cast<long long>(rows), timer.elapsed() / 1000.0);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
