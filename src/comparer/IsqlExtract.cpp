/*
 * Runs isql-fb as a child process and turns its -x extract into text that two copies of one
 * structure render alike. runIsql starts the process, passing the login through the environment
 * and collecting its output. isqlExtract calls it, strips file names and generated numbers, and
 * sorts the extract's blocks. extractDifferences walks two such sorted texts together and lists
 * the blocks only one of them holds.
 */
#include "comparer/IsqlExtract.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>

namespace qm::comparer {

QString runIsql(const QStringList& arguments, const QByteArray& input, QString* output,
                const IsqlLogin& login, const std::function<bool()>& stopRequested) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), login.user);
    // An empty password removes any ISC_PASSWORD inherited from the caller's environment, so none
    // leaks into the login.
    if (login.password.isEmpty())
        env.remove(QStringLiteral("ISC_PASSWORD"));
    else
        env.insert(QStringLiteral("ISC_PASSWORD"), login.password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("isql-fb"), arguments);
    if (!p.waitForStarted())
        return QStringLiteral("isql-fb did not start: ") + p.errorString();
    // All input is written at once and the channel is closed, so isql-fb sees end of input and
    // exits after the last statement.
    p.write(input);
    p.closeWriteChannel();
    QByteArray out;
    // 300000 ms, five minutes, covers the whole run, not each wait.
    const QDeadlineTimer deadline(300000);
    while (p.state() != QProcess::NotRunning) {
        if (stopRequested && stopRequested()) {
            p.kill();
            p.waitForFinished(5000);
            return QStringLiteral("stopped");
        }
        if (deadline.hasExpired()) {
            p.kill();
            p.waitForFinished(5000);
            return QStringLiteral("isql-fb did not finish");
        }
        // Waiting in 100 ms steps lets the stop request and the deadline be checked while isql-fb
        // runs.
        p.waitForFinished(100);
        out += p.readAllStandardOutput(); // a long extract must not fill the pipe
    }
    out += p.readAllStandardOutput();
    // At the end of a script isql-fb says it rolls back the transaction it keeps open for the next
    // statement; with AUTODDL on, the statements were committed already.
    const QString err =
        QString::fromUtf8(p.readAllStandardError()).remove(QStringLiteral("Rolling back work.")).trimmed();
    // The output is handed back even when an error follows, so a caller can see how far isql-fb
    // got.
    if (output)
        *output = QString::fromUtf8(out);
    // Any standard-error text beyond the stripped message counts as failure, even with exit code
    // 0.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.isEmpty())
        return err.isEmpty() ? QStringLiteral("isql-fb exit code %1").arg(p.exitCode()) : err;
    return {};
}

bool isqlAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty();
}

QString isqlExtract(const QString& database, const QList<QRegularExpression>& ignored, const IsqlLogin& login,
                    const std::function<bool()>& stopRequested) {
    QString out;
    // Only the database is an argument and no input is sent; -x makes isql-fb print the structure.
    const QString error = runIsql({QStringLiteral("-x"), database}, {}, &out, login, stopRequested);
    if (!error.isEmpty())
        return QStringLiteral("isql-fb -x failed: ") + error;
    static const QRegularExpression createLine(QStringLiteral("^/\\* CREATE DATABASE .*$"),
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression generated(
        QStringLiteral("\\b(INTEG_|RDB\\$PRIMARY|RDB\\$FOREIGN|RDB\\$)\\d+\\b"));
    out.remove(createLine);
    // For example, "INTEG_27" becomes "INTEG_n" and "RDB$PRIMARY4" becomes "RDB$PRIMARYn", so
    // names differing only in the server's counter compare equal.
    out.replace(generated, QStringLiteral("\\1n"));
    QStringList lines;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        bool skip = false;
        // Ignored patterns are tried on single lines, before the lines are grouped into blocks.
        for (const auto& re : ignored)
            skip = skip || re.match(line).hasMatch();
        if (!skip)
            lines << line;
    }
    // Blank lines separate blocks. A piece left from three newlines in a row trims to empty and is
    // removed.
    QStringList blocks = lines.join(QLatin1Char('\n')).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (QString& b : blocks)
        b = b.trimmed();
    blocks.removeAll(QString());
    // Sorting makes the creation order irrelevant and gives extractDifferences the order its
    // single pass needs.
    blocks.sort();
    return blocks.join(QStringLiteral("\n\n"));
}

QStringList extractDifferences(const QString& wanted, const QString& got) {
    const QStringList a = wanted.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    const QStringList b = got.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    const QStringList allA = wanted.split(u'\n');
    const QStringList allB = got.split(u'\n');
    // The sets hold every line of a whole extract, so a line counts as held if it appears in any
    // block of the other.
    const QSet<QString> linesA(allA.begin(), allA.end());
    const QSet<QString> linesB(allB.begin(), allB.end());
    // A block is shown by its first statement line and the lines the other extract does not hold.
    auto describe = [](const QString& sign, const QString& block, const QSet<QString>& other) {
        const QStringList lines = block.split(u'\n');
        QString head;
        QStringList own;
        for (const QString& line : lines) {
            // Comment lines are skipped, so the head is the first statement line.
            if (line.trimmed().startsWith(QLatin1String("/*")))
                continue;
            if (head.isEmpty())
                head = line.trimmed();
            else if (!other.contains(line) && own.size() < 3)
                own << line.trimmed();
        }
        // A block made only of comments is shown by its first line.
        if (head.isEmpty())
            head = lines.value(0).trimmed();
        return sign + head +
               (own.isEmpty() ? QString() : QStringLiteral("  [") + own.join(QStringLiteral(" | ")) + u']');
    };
    // Both lists are sorted: one pass pairs the blocks they share.
    QStringList result;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() || j < b.size()) {
        // Sorted merge: with a = [A, C] and b = [B, C], A < B gives "- A", then B < C gives "+ B",
        // and the shared C advances both indexes without output.
        if (j >= b.size() || (i < a.size() && a[i] < b[j])) {
            result << describe(QStringLiteral("- "), a[i++], linesB);
        } else if (i >= a.size() || b[j] < a[i]) {
            result << describe(QStringLiteral("+ "), b[j++], linesA);
        } else {
            ++i;
            ++j;
        }
    }
    return result;
}

} // namespace qm::comparer
