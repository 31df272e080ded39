#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace qm::test {

// Saves a picture of a window in the state a test drove it to, when QM_SCREENSHOTS names a folder:
// <folder>/<name>.png. Nothing happens otherwise. Pending layout and paint events are run first, so the
// picture shows what a user would see.
inline void saveScreenshot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("QM_SCREENSHOTS");
    if (dir.isEmpty() || !window)
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace qm::test
