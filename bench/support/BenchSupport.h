// Pieces the benchmark programs share (header only; a benchmark adds bench/ to its include path).
#pragma once

#include "fb/Attachment.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Makes the database at path (embedded, SYSDBA) from the statements, committed 500 at a time, unless it
// exists. It is written under a temporary name first, so that an interrupted build is not taken for done.
inline void buildDatabase(const QString& path, const QStringList& statements) {
    if (QFile::exists(path))
        return;
    std::fprintf(stderr, "building %s (%lld statements)...\n", qPrintable(path),
                 static_cast<long long>(statements.size()));
    fb::CreateParams create;
    create.connect.database = path + QStringLiteral(".tmp");
    create.connect.user = QStringLiteral("SYSDBA");
    QFile::remove(create.connect.database);
    fb::Attachment db = fb::Attachment::create(create);
    for (qsizetype i = 0; i < statements.size(); i += 500) {
        fb::Transaction tr(db);
        for (qsizetype k = i; k < std::min(statements.size(), i + 500); ++k)
            tr.executeImmediate(statements[k]);
        tr.commit();
    }
    db.detach();
    QFile::rename(create.connect.database, path);
}

// Runs the event loop until done() holds (asked every 10 ms); returns the longest time in milliseconds
// the loop went without running the 10 ms timer (what a user would feel as a freeze).
inline qint64 runUntil(const std::function<bool()>& done) {
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QEventLoop loop;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.restart());
        if (done())
            loop.quit();
    });
    gap.start();
    ticker.start();
    if (!done())
        loop.exec();
    return longest;
}

} // namespace bench
