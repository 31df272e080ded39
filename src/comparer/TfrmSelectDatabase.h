#pragma once

#include "core/TItemKind.h"

#include <QDialog>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace qm::comparer {

using core::TItemKind;

// "Selecionar Base de Dados": the registered databases, one node each labelled with its connection
// name; double-clicking a node chooses it and closes the dialog.
class TfrmSelectDatabase : public QDialog {
    Q_OBJECT
public:
    // databasesFile: the registered-databases file (the program home's one when empty).
    explicit TfrmSelectDatabase(QWidget* owner = nullptr, const QString& databasesFile = {});

    // Shows the dialog modally; the chosen database's record, or nothing.
    static std::optional<TItemKind> choose(QWidget* owner, const QString& databasesFile = {});

    // Re-reads the file into the tree (done each time the dialog is shown).
    void fill();
    const TItemKind* chosen() const { return m_chosen >= 0 ? &m_records[size_t(m_chosen)] : nullptr; }

    QTreeWidget* tvDatabases;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tvDatabasesDblClick(QTreeWidgetItem* item);

    QString m_file;
    std::vector<TItemKind> m_records;
    int m_chosen = -1;
};

} // namespace qm::comparer
