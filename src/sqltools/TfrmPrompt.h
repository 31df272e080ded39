#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qm::sqltools {

// Every question, message and file dialog of the SQL tools goes through these hooks. Each hook left
// empty falls back to a message box or a standard file dialog; tests (and, later, the application's
// common question facade) put their own functions in place.
struct PromptHooks {
    std::function<bool(const QString& caption, const QString& text)> askYesNo;
    std::function<void(const QString& text)> showError;
    std::function<void(const QString& text)> showMessage;
    // An empty result means the user cancelled.
    std::function<QString(const QString& title, const QString& filter, const QString& suffix)> openFileName;
    std::function<QString(const QString& title, const QString& filter, const QString& suffix)> saveFileName;
};

void setPromptHooks(PromptHooks hooks);
PromptHooks& promptHooks();

namespace prompt {
bool askYesNo(QWidget* parent, const QString& caption, const QString& text);
void showError(QWidget* parent, const QString& text);
void showMessage(QWidget* parent, const QString& text);
// Filters in the form "Arquivos SQL (*.sql)|*.sql|Arquivos de Texto (*.txt)|*.txt".
QString openFileName(QWidget* parent, const QString& title, const QString& filter, const QString& suffix);
QString saveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& suffix);
} // namespace prompt

} // namespace qm::sqltools
