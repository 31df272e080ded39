#pragma once

#include "core/TItemKind.h"
#include "shell/WindowRegistry.h"

#include <QWidget>
#include <vector>

class QTabWidget;
class QToolButton;

namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::objects {

// The new view, procedure, function or package window: the user completes a CREATE text from its
// template and compiles it through RunDDL (a package's header and body as a script of two statements);
// a compiled object refreshes its explorer category and the window closes.
class TfrmCreateBaseWnd : public QWidget {
    Q_OBJECT
public:
    enum Mode { View = 1, Procedure = 2, Function = 3, Package = 4 };

    TfrmCreateBaseWnd(const core::TItemKind& selected, int mode, QWidget* parent = nullptr);

    static std::vector<shell::WindowEntry> registrations();

    int mode() const { return m_mode; }
    // The text differs from the template it started with.
    bool hasUnsavedEdits() const;
    // Compiles the text; true when the user committed (the window then closes).
    bool Compile();

    QToolButton* spCompile = nullptr;
    QTabWidget* tabSQL = nullptr;
    widgets::SqlTextEdit* synSQL = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    core::TItemKind m_selected;
    int m_mode;
    QString m_template;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace qm::objects
