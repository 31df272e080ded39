#pragma once

// Firebird's own isql-fb as the independent judge of the comparer's tests: it builds databases from
// scripts as users' databases are built, and its extract (isql-fb -x) tells what a database holds
// without our structure reader.
#include "comparer/IsqlExtract.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace qm::test {

// Runs isql-fb with the arguments and the input; the error text (empty on success).
inline QString runIsql(const QStringList& arguments, const QByteArray& input, QString* output = nullptr) {
    return comparer::runIsql(arguments, input, output);
}

// A new database with the default character set, forced writes off (the tests commit every statement).
inline QString isqlCreateDatabase(const QString& path, const QString& charset = QStringLiteral("UTF8")) {
    QString error = runIsql({QStringLiteral("-q"), QStringLiteral("-b")},
                            QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT "
                                           "CHARACTER SET %2;\n")
                                .arg(path, charset)
                                .toUtf8());
    if (!error.isEmpty())
        return error;
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                        QStringLiteral("-write"), QStringLiteral("async"), path});
    gfix.waitForFinished(60000);
    return {};
}

// Runs a script file against the database, stopping at the first error (its text is returned).
inline QString isqlRunFile(const QString& database, const QString& file) {
    return runIsql({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                    QStringLiteral("SYSDBA"), QStringLiteral("-i"), file, database},
                   {});
}

// Runs a script text (a comparison script, say) against the database with isql-fb: its CONNECT and
// RECONNECT lines connect to that database. Stops at the first error and returns it.
inline QString isqlRunScript(const QString& database, QString script) {
    static const QRegularExpression connects(QStringLiteral("^(CONNECT '[^\\n]*|RECONNECT;)$"),
                                             QRegularExpression::MultilineOption);
    script.replace(connects, QStringLiteral("CONNECT '%1' USER 'SYSDBA';").arg(database));
    QTemporaryFile file;
    if (!file.open())
        return QStringLiteral("cannot write the script: ") + file.errorString();
    file.write(script.toUtf8());
    file.flush();
    return runIsql({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                    QStringLiteral("SYSDBA"), QStringLiteral("-i"), file.fileName(), database},
                   {});
}

// isql-fb -x of the database, normalised (see comparer/IsqlExtract.h).
inline QString isqlExtract(const QString& database, const QList<QRegularExpression>& ignored = {}) {
    return comparer::isqlExtract(database, ignored);
}

// The first line where two texts part, with a few lines of each around it.
inline QString firstDifference(const QString& wanted, const QString& got) {
    const QStringList a = wanted.split(QLatin1Char('\n'));
    const QStringList b = got.split(QLatin1Char('\n'));
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const qsizetype from = qMax<qsizetype>(0, i - 3);
    return QStringLiteral("--- master (isql-fb -x) from line %1:\n").arg(from + 1) +
           a.mid(from, 12).join(QLatin1Char('\n')) + QStringLiteral("\n--- target (isql-fb -x):\n") +
           b.mid(from, 12).join(QLatin1Char('\n'));
}

} // namespace qm::test
