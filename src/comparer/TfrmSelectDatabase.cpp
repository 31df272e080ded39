/*
 * Modal list of registered databases, used to pick one. Each time it is shown, it reloads the
 * records from the databases file and lists their connection names. A double-click stores that
 * row's index in m_chosen and accepts. choose builds the dialog, centers it on the owner, runs
 * exec and returns a copy of the chosen record, or nullopt.
 */
#include "comparer/TfrmSelectDatabase.h"

#include "core/Language.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "widgets/Icons.h"
#include "widgets/TranslateForm.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm::comparer {

// An empty databasesFile falls back to core::home::databasesPath().
TfrmSelectDatabase::TfrmSelectDatabase(QWidget* owner, const QString& databasesFile)
    : QDialog(owner), m_file(databasesFile.isEmpty() ? core::home::databasesPath() : databasesFile) {
    setObjectName(QStringLiteral("frmSelectDatabase"));
    setWindowTitle(QStringLiteral("Selecionar Base de Dados"));
    tvDatabases = new QTreeWidget(this);
    tvDatabases->setObjectName(QStringLiteral("tvDatabases"));
    tvDatabases->setHeaderHidden(true);
    tvDatabases->setRootIsDecorated(false);
    tvDatabases->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvDatabases);
    setFixedSize(320, 360);
    connect(tvDatabases, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { tvDatabasesDblClick(item); });
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

// Example: an owner frame centered at (500,400) and the 320x360 dialog, whose rect center is
// (159,179), place the dialog's top left at (341,221). Without an owner, exec uses its own
// placement.
std::optional<TItemKind> TfrmSelectDatabase::choose(QWidget* owner, const QString& databasesFile) {
    TfrmSelectDatabase dialog(owner, databasesFile);
    if (owner) {
        const QRect area = owner->frameGeometry();
        dialog.move(area.center() - dialog.rect().center());
    }
    dialog.exec();
    // The record is copied out before the dialog goes out of scope at the end of this function.
    if (const TItemKind* r = dialog.chosen())
        return *r;
    return std::nullopt;
}

// m_chosen is reset so that an earlier pick does not survive a reload. The row index kept in
// UserRole links a tree item back to m_records.
void TfrmSelectDatabase::fill() {
    tvDatabases->clear();
    m_chosen = -1;
    m_records = core::RegisteredDatabases::load(m_file).databases;
    for (size_t i = 0; i < m_records.size(); ++i) {
        auto* node = new QTreeWidgetItem(tvDatabases, {m_records[i].ConnectionName});
        node->setIcon(0, widgets::icons::node(0));
        node->setData(0, Qt::UserRole, int(i));
    }
}

// Loading here rather than in the constructor means every show reads the file again.
void TfrmSelectDatabase::showEvent(QShowEvent* event) {
    fill();
    QDialog::showEvent(event);
}

// The stored row index selects the record in m_records that was loaded by the latest fill.
void TfrmSelectDatabase::tvDatabasesDblClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    m_chosen = item->data(0, Qt::UserRole).toInt();
    accept();
}

} // namespace qm::comparer
