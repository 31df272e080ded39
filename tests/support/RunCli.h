#pragma once

#include <QProcess>
#include <QStringList>

namespace qm::test {

// What a run of quillmarsh-cli gave: exit code (-1 when it did not end normally) and both streams.
struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

// What a run is given besides its arguments.
struct CliInput {
    QByteArray stdinBytes;       // written to standard input, which is then closed (when not null)
    QString outputFile;          // where standard output goes (read back when empty)
    QStringList environment;     // "NAME=value" added to the test's own environment
    QStringList removeVariables; // taken out of it
};

// Runs quillmarsh-cli as users run it (header only: the tests know where it is built).
inline CliResult runCli(const QStringList& arguments, const CliInput& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : input.removeVariables)
        env.remove(name);
    for (const QString& kv : input.environment)
        env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    p.setProcessEnvironment(env);
    if (!input.outputFile.isEmpty())
        p.setStandardOutputFile(input.outputFile);
    p.start(QStringLiteral(QM_CLI_PATH), arguments);
    CliResult r;
    if (!input.stdinBytes.isNull()) {
        p.write(input.stdinBytes);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace qm::test
