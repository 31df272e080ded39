#pragma once

#include "core/TItemKind.h"
#include "objects/PackageMetadata.h"
#include "shell/WindowRegistry.h"

#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace fb {
class Transaction;
}
namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::objects {

// The packages window: a package's header and body, each on its own SQL text control, the procedures
// and functions it holds and its script, read through the explorer's connection of its database in a
// transaction of its own. Saving runs ALTER PACKAGE with the header and RECREATE PACKAGE BODY with the
// body through RunDDL.
class TfrmPackageWnd : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPackageWnd(const core::TItemKind& selected, QWidget* parent = nullptr);
    ~TfrmPackageWnd() override;

    static std::vector<shell::WindowEntry> registrations();

    const QString& packageName() const { return m_package; }
    const PackageDefinition& definition() const { return m_definition; }
    bool hasUnsavedEdits() const;

    void LoadPackage();
    void GeneratePackageDDL();
    // Saves header and body; true when the user committed. A refused save keeps the edits.
    bool SavePackage();

    QToolButton* SpTBXItem2 = nullptr; // save
    QTabWidget* pgcPacote = nullptr;
    widgets::SqlTextEdit* synHeader = nullptr;
    widgets::SqlTextEdit* synBody = nullptr;
    QTableWidget* grdMembros = nullptr;
    QLabel* lblCorpoInvalido = nullptr;
    widgets::SqlTextEdit* synDDLCreate = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void FormActivate();

    core::TItemKind m_selected;
    QString m_package;
    std::unique_ptr<fb::Transaction> m_transaction;
    PackageDefinition m_definition;
    bool m_shown = false;
};

} // namespace qm::objects
