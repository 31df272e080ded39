#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

namespace qm::comparer {

// Firebird's own isql-fb, for a look at a database that does not go through our structure reader.

// Who isql-fb connects as: the user and password go to it through its environment (ISC_USER,
// ISC_PASSWORD), never on its command line.
struct IsqlLogin {
    QString user = QStringLiteral("SYSDBA");
    QString password;
};

// Runs isql-fb with the arguments and the input; the error text (empty on success). stopRequested is
// asked while it runs; a true answer ends isql-fb and gives "stopped".
QString runIsql(const QStringList& arguments, const QByteArray& input, QString* output = nullptr,
                const IsqlLogin& login = {}, const std::function<bool()>& stopRequested = {});

// Whether isql-fb can be started on this machine.
bool isqlAvailable();

// isql-fb -x of the database with what differs between two copies of one structure taken out: the
// CREATE DATABASE line (it names the file), the numbers in the names the server generates for unnamed
// constraints and their indexes, the order in which objects were created (the blocks of the extract,
// separated by blank lines, are sorted) and the lines that match one of the patterns given. On failure
// the text starts with "isql-fb -x failed: ".
QString isqlExtract(const QString& database, const QList<QRegularExpression>& ignored = {},
                    const IsqlLogin& login = {}, const std::function<bool()>& stopRequested = {});

// The blocks of one normalised extract that the other does not hold, each shown by its first line:
// "- line" for a block only in wanted, "+ line" for one only in got.
QStringList extractDifferences(const QString& wanted, const QString& got);

} // namespace qm::comparer
