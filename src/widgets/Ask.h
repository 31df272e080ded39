#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qm::widgets {

// Every message box, question and file dialog of the program goes through Ask. Tests install a
// handler that answers instead of a modal box (and sees what would have been asked).
// Once the program is ending on a termination signal nothing is asked: a message goes to the standard
// error, a question is answered No, a file dialog is cancelled; a box open at that moment ends as
// cancelled.
namespace Ask {

enum class Icon { Information, Warning, Error, Question };
enum class Kind { Message, Question, OpenFile, SaveFile };

struct Request {
    Kind kind = Kind::Message;
    QString text;  // message or question text; file dialogs: empty
    QString title; // box title or dialog caption
    Icon icon = Icon::Information;
    QString filter; // file dialogs: "description|mask|description|mask"
    QString directory;
    QString defaultSuffix;
};

// The answer of a handler: for a question, yes; for a file dialog, the chosen file (empty: cancelled).
struct Answer {
    bool yes = false;
    QString file;
};

using Handler = std::function<Answer(const Request&)>;
// Installs a handler (an empty one restores the real dialogs).
void setHandler(Handler handler);

void message(QWidget* parent, const QString& text, const QString& title, Icon icon = Icon::Information);
void error(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Erro"));
// Yes/No question; true for Yes.
bool question(QWidget* parent, const QString& text, const QString& title, Icon icon = Icon::Question);
QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory = {},
                 const QString& defaultSuffix = {});
QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory = {},
                 const QString& defaultSuffix = {});

// "Firebird (*.FDB)|*.FDB|Todos (*.*)|*.*" as a Qt file-dialog filter.
QString qtFilter(const QString& filter);

} // namespace Ask
} // namespace qm::widgets
