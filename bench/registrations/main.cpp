// Times loading the registered-databases file "databases.qmrx" with many registrations: the program's
// whole start-up load (INI reading, decrypting both credentials, building each record) and the INI
// reading alone, against Qt's own INI reader (QSettings) reading every key of the same file.
//
//   bench_registrations [--count N] [--runs R] [--dir DIR]
//
// The file is written once per count in DIR (default /tmp/qm-bench-registrations) and reused.
#include "core/IniFile.h"
#include "core/RegisteredDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// Median wall time and median processor time of the runs, in milliseconds (the processor time tells
// the work apart from waiting on a busy machine).
struct Times {
    double wall = 0;
    double cpu = 0;
};

Times medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t start = std::clock();
        work();
        cpu.push_back(double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int count = 20000;
    int runs = 5;
    QString dir = QStringLiteral("/tmp/qm-bench-registrations");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--count"))
            count = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--dir"))
            dir = args[i + 1];
    }
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("databases-%1.qmrx").arg(count));
    if (!QFileInfo::exists(path)) {
        std::vector<qm::core::TItemKind> list;
        list.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            list.push_back(qm::core::RegisteredDatabases::makeRecord(
                QStringLiteral("Base %1").arg(i, 6, 10, QChar(u'0')),
                QStringLiteral("/srv/firebird/dados/base_%1.fdb").arg(i),
                i % 3 ? QStringLiteral("db.example") : QString(), QStringLiteral("SYSDBA"),
                QStringLiteral("senha-%1").arg(i), {}, QStringLiteral("Firebird_2_5")));
        QString error;
        if (!qm::core::RegisteredDatabases::save(path, list, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
    }
    std::printf("%d registrations, %.1f MB, median of %d runs\n", count, double(QFileInfo(path).size()) / 1e6,
                runs);

    size_t loaded = 0;
    const Times program =
        medianMs(runs, [&] { loaded = qm::core::RegisteredDatabases::load(path).databases.size(); });
    int sections = 0;
    const Times ini = medianMs(runs, [&] {
        qm::core::IniFile file(path);
        for (const QString& s : file.sections())
            sections += file.value(s, QStringLiteral("DatabaseName")).isEmpty() ? 0 : 1;
    });
    int groups = 0;
    const Times reference = medianMs(runs, [&] {
        QSettings settings(path, QSettings::IniFormat);
        for (const QString& g : settings.childGroups()) {
            settings.beginGroup(g);
            groups += settings.value(QStringLiteral("DatabaseName")).toString().isEmpty() ? 0 : 1;
            settings.endGroup();
        }
    });
    if (loaded != size_t(count)) {
        std::fprintf(stderr, "loaded %zu registrations, expected %d\n", loaded, count);
        return 1;
    }
    std::printf("                                              wall ms    cpu ms\n");
    std::printf("program load (INI + credentials + records): %9.1f %9.1f\n", program.wall, program.cpu);
    std::printf("IniFile read and look-ups:                  %9.1f %9.1f\n", ini.wall, ini.cpu);
    std::printf("QSettings read and look-ups (reference):    %9.1f %9.1f\n", reference.wall, reference.cpu);
    std::printf("ratio core::IniFile / QSettings (cpu): %.2f\n", ini.cpu / reference.cpu);
    return 0;
}
