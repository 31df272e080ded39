/*
 * Manages a database's external function declarations as rows of a UdfList model, inside the
 * shared TfrmWorkList window. Rows come from existing declarations read through the work list's
 * transaction, or from blank new rows. When saving, the work list calls prepareSave, saveScript
 * and afterSave: first it warns about dependencies on the declarations being dropped, then it runs
 * the list's script, then it marks the rows saved.
 */
#include "objects/TfrmUDFs.h"

#include "core/Identifiers.h"
#include "objects/ObjectUsage.h"
#include "widgets/Ask.h"

#include <QTabWidget>
#include <QTableView>

namespace qm::objects {

namespace {

const QString Section = QStringLiteral("frmUDFs");

// Names used by TfrmWorkList: form section, command prefix, kind, titles, drop statement and
// progress text.
TfrmWorkList::Names names() {
    return {Section,
            QStringLiteral("UDFs:"),
            core::kind::UDFs,
            QStringLiteral("UDFs"),
            QStringLiteral("Script de UDFs"),
            QStringLiteral("DROP EXTERNAL FUNCTION "),
            QStringLiteral("Apagando UDF ")};
}

} // namespace

// m_list is the same UdfList passed to the base, recovered from model() so the UDF-specific calls
// are available.
TfrmUDFs::TfrmUDFs(const core::TItemKind& selected, QWidget* parent)
    : TfrmWorkList(selected, new UdfList, names(), parent), m_list(static_cast<UdfList*>(model())) {
    setChoiceColumn(UdfList::Mechanism, UdfList::mechanisms());
    finishUi();
    setColumnWidths({{UdfList::Name, 130},
                     {UdfList::Library, 100},
                     {UdfList::EntryPoint, 120},
                     {UdfList::Inputs, 200},
                     {UdfList::Output, 130}});
}

// A name already in the list is ignored. If the read throws, guarded is expected to stop here. If
// the function is not found, readUdf returns nothing and the warning shows its problem text.
void TfrmUDFs::AddUDF(const QString& name) {
    if (m_list->rowOf(name) >= 0)
        return;
    std::optional<UdfDefinition> udf;
    QString problem;
    if (!guarded([&] { udf = readUdf(transaction(), name, &problem); }))
        return;
    if (!udf) {
        widgets::Ask::message(this, problem, QStringLiteral("UDFs"), widgets::Ask::Icon::Warning);
        return;
    }
    setCurrentRow(m_list->addExisting(*udf));
}

void TfrmUDFs::NewUDFRow() {
    const int row = m_list->newRow();
    tabs->setCurrentIndex(0);
    setCurrentRow(row);
}

void TfrmUDFs::insertRow() {
    NewUDFRow();
}

// Names are taken from originalName, the declaration as stored, because that is the one being
// dropped. Saving goes ahead when nothing is dropped or the user confirms.
bool TfrmUDFs::prepareSave() {
    // A changed declaration drops the function first: say when something uses it.
    QStringList dropped;
    for (int row : m_list->droppedRows())
        dropped << m_list->row(row).originalName;
    return dropped.isEmpty() || confirmDrops(QStringLiteral("A UDF"), dependedOn::Function, dropped);
}

QString TfrmUDFs::saveScript() const {
    return m_list->script();
}

void TfrmUDFs::afterSave() {
    m_list->markSaved();
}

// The open handler adds an existing UDF by name, and the new handler appends a blank row.
std::vector<shell::WindowEntry> TfrmUDFs::registrations() {
    return entries<TfrmUDFs>(core::kind::UDFs, QStringLiteral("UDFs"), Section, &TfrmUDFs::AddUDF,
                             &TfrmUDFs::NewUDFRow);
}

} // namespace qm::objects
