/*
 * Sends every yes/no question, error, message and file choice through the process-wide
 * PromptHooks, and falls back to QMessageBox or QFileDialog when the matching hook is empty. The
 * file helpers turn the pipe-separated filter into Qt's ";;" form, and the save helper adds the
 * default suffix when the chosen name has no extension.
 */
#include "sqltools/TfrmPrompt.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qm::sqltools {

namespace {

// "Name (*.a)|*.a|Other (*.b)|*.b" to the file dialog's "Name (*.a);;Other (*.b)".
QString qtFilter(const QString& filter) {
    // Even entries are display names and odd entries are patterns; only the names are kept, since
    // each already shows its pattern in brackets, e.g. "SQL (*.sql)|*.sql" gives "SQL (*.sql)".
    const QStringList parts = filter.split(u'|');
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        names << parts[i];
    return names.join(QStringLiteral(";;"));
}

QString withSuffix(const QString& fileName, const QString& suffix) {
    // The name is kept as chosen when it is empty (the user cancelled), when there is no default
    // suffix, or when it already has an extension.
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // "*.sql" is reduced to "sql", so "query" becomes "query.sql".
    return fileName + u'.' + QString(suffix).remove(QStringLiteral("*.")).remove(u'.');
}

} // namespace

// Function-local static shared by every prompt call; setPromptHooks overwrites all five hooks at
// once.
PromptHooks& promptHooks() {
    static PromptHooks hooks;
    return hooks;
}

void setPromptHooks(PromptHooks hooks) {
    promptHooks() = std::move(hooks);
}

namespace prompt {

bool askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    if (promptHooks().askYesNo)
        return promptHooks().askYesNo(caption, text);
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void showError(QWidget* parent, const QString& text) {
    if (promptHooks().showError)
        return promptHooks().showError(text);
    QMessageBox::critical(parent, QStringLiteral("Erro"), text);
}

void showMessage(QWidget* parent, const QString& text) {
    if (promptHooks().showMessage)
        return promptHooks().showMessage(text);
    QMessageBox::information(parent, QStringLiteral("Quillmarsh"), text);
}

QString openFileName(QWidget* parent, const QString& title, const QString& filter, const QString& suffix) {
    if (promptHooks().openFileName)
        return promptHooks().openFileName(title, filter, suffix);
    return QFileDialog::getOpenFileName(parent, title, QString(), qtFilter(filter));
}

QString saveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& suffix) {
    if (promptHooks().saveFileName)
        return promptHooks().saveFileName(title, filter, suffix);
    // A hook's answer is returned unchanged; only a name chosen in the real dialog gets the
    // suffix.
    return withSuffix(QFileDialog::getSaveFileName(parent, title, QString(), qtFilter(filter)), suffix);
}

} // namespace prompt

} // namespace qm::sqltools
