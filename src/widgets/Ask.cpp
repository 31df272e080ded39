/*
 * Routes every message, question and file dialog through one function-local handler slot. When a
 * handler is installed, each call builds a Request and returns the handler's Answer; no dialog is
 * shown. Without a handler, a termination already requested short-circuits the call, and otherwise
 * a modal QMessageBox or QFileDialog runs under an arrow cursor and is wired to close as rejected
 * on a later termination request. openFile and saveFile share fileDialog, which turns the
 * "description|mask" filter into Qt's form through qtFilter.
 */
#include "widgets/Ask.h"

#include "core/TerminationSignals.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

namespace qm::widgets::Ask {

namespace {

// A function-local static, so the slot exists on first use whatever the order of static
// initialisation.
Handler& handler() {
    static Handler h;
    return h;
}

// The arrow while a box or dialog waits for the user, whatever wait cursor the caller holds.
struct ArrowWhileAsking {
    ArrowWhileAsking() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowWhileAsking() { QApplication::restoreOverrideCursor(); }
};

// A box or dialog that waits for the user gives way when the program is told to end (it ends as
// cancelled); once the program is ending, nothing is asked at all and messages go to the standard error.
void endOnTermination(QDialog& dialog) {
    QObject::connect(&core::terminationNotifier(), &core::TerminationNotifier::requested, &dialog,
                     &QDialog::reject);
}

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the four enumerators.
    return QMessageBox::NoIcon;
}

QString fileDialog(Kind kind, QWidget* parent, const QString& title, const QString& filter,
                   const QString& directory, const QString& defaultSuffix) {
    Request r{kind, {}, title, Icon::Information, filter, directory, defaultSuffix};
    // An installed handler answers before the termination check, so tests see every request even
    // while the program is ending.
    if (handler())
        return handler()(r).file;
    if (core::terminationRequested())
        return {};
    ArrowWhileAsking arrow;
    QFileDialog dialog(parent, title, directory, qtFilter(filter));
    endOnTermination(dialog);
    dialog.setAcceptMode(kind == Kind::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(kind == Kind::SaveFile ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QString suffix = defaultSuffix;
    // Qt wants the suffix bare: "*.xlsx" and ".xlsx" both become "xlsx"; a suffix that is only "*"
    // or "." ends empty and sets nothing.
    suffix.remove(QStringLiteral("*")).remove(u'.');
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    // Cancelled, rejected on termination, or accepted with no file all return an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void setHandler(Handler h) {
    handler() = std::move(h);
}

void message(QWidget* parent, const QString& text, const QString& title, Icon icon) {
    if (handler()) {
        handler()({Kind::Message, text, title, icon, {}, {}, {}});
        return;
    }
    // Once ending, the text still reaches the user on the standard error instead of a box.
    if (core::terminationRequested()) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    ArrowWhileAsking arrow;
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parent);
    endOnTermination(box);
    box.exec();
}

void error(QWidget* parent, const QString& text, const QString& title) {
    message(parent, text, title, Icon::Error);
}

bool question(QWidget* parent, const QString& text, const QString& title, Icon icon) {
    if (handler())
        return handler()({Kind::Question, text, title, icon, {}, {}, {}}).yes;
    if (core::terminationRequested())
        return false;
    ArrowWhileAsking arrow;
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter answers Yes; a box rejected on termination returns something other than Yes, so the
    // answer is false.
    box.setDefaultButton(QMessageBox::Yes);
    endOnTermination(box);
    return box.exec() == QMessageBox::Yes;
}

QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory,
                 const QString& defaultSuffix) {
    return fileDialog(Kind::OpenFile, parent, title, filter, directory, defaultSuffix);
}

QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory,
                 const QString& defaultSuffix) {
    return fileDialog(Kind::SaveFile, parent, title, filter, directory, defaultSuffix);
}

QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString masks = QString(parts[i + 1]).replace(u';', u' ');
        if (!description.contains(u'('))
            description += QStringLiteral(" (") + masks + u')';
        else
            description = description.section(u'(', 0, 0).trimmed() + QStringLiteral(" (") + masks + u')';
        out << description;
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace qm::widgets::Ask
