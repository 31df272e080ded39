/*
 * Domains window built on TfrmWorkList. names() gives the base class its section, captions, object
 * kind and drop statement, and a DomainList model holds the rows. Rows come from existing domains
 * read by AddDomains or from blank rows made by NewDomainRow. For saving, prepareSave refuses
 * changes Firebird cannot make in place, saveScript supplies the model's script, and afterSave
 * reads every listed domain again so the model can mark them saved.
 */
#include "objects/TfrmDomains.h"

#include "core/Identifiers.h"
#include "widgets/Ask.h"

#include <QTabWidget>
#include <QTableView>

namespace qm::objects {

namespace {

const QString Section = QStringLiteral("frmDomains");

TfrmWorkList::Names names() {
    return {Section,
            QStringLiteral("Domínios:"),
            core::kind::Dominios,
            QStringLiteral("Domínios"),
            QStringLiteral("Script de Domínios"),
            QStringLiteral("DROP DOMAIN "),
            QStringLiteral("Apagando domínio ")};
}

} // namespace

TfrmDomains::TfrmDomains(const core::TItemKind& selected, QWidget* parent)
    : TfrmWorkList(selected, new DomainList, names(), parent), m_list(static_cast<DomainList*>(model())) {
    setChoiceColumn(DomainList::Type, DomainList::typeNames());
    finishUi();
    setColumnWidths({{DomainList::Name, 180}, {DomainList::Type, 140}});
}

void TfrmDomains::AddDomain(const QString& name) {
    AddDomains({name});
}

void TfrmDomains::AddDomains(const QStringList& names) {
    // Names are compared trimmed. seen starts with the names already listed and grows as names are
    // accepted, so a duplicate in the input is read once. For example, {" A", "A", "B"} with A
    // already listed gives wanted = {"B"}.
    QSet<QString> seen = m_list->storedNames();
    QStringList wanted;
    for (const QString& name : names)
        if (!seen.contains(name.trimmed())) {
            seen.insert(name.trimmed());
            wanted << name.trimmed();
        }
    std::vector<DomainDefinition> read;
    // An empty request skips the query. If the read fails, guarded returns false and the list
    // stays unchanged.
    if (!wanted.isEmpty() && !guarded([&] { read = readDomains(transaction(), wanted); }))
        return;
    const int before = m_list->rowCount();
    m_list->addExistingDomains(read);
    // What was asked for but not returned by the read is reported, in the order it was requested.
    QSet<QString> missing(wanted.begin(), wanted.end());
    for (const DomainDefinition& d : read)
        missing.remove(d.name);
    if (!missing.isEmpty()) {
        QStringList list;
        for (const QString& name : wanted)
            if (missing.contains(name))
                list << name;
        widgets::Ask::message(this,
                              QStringLiteral("Domínio não encontrado: ") + list.join(QStringLiteral(", ")),
                              QStringLiteral("Domínios"), widgets::Ask::Icon::Warning);
    }
    tabs->setCurrentIndex(0);
    // The last row is selected only when rows were added, so a request for names that are all
    // listed leaves the selection alone.
    if (m_list->rowCount() > before)
        setCurrentRow(m_list->rowCount() - 1);
}

void TfrmDomains::NewDomainRow() {
    const int row = m_list->newRow();
    tabs->setCurrentIndex(0);
    setCurrentRow(row);
}

void TfrmDomains::insertRow() {
    NewDomainRow();
}

bool TfrmDomains::prepareSave() {
    // What Firebird cannot change in place is refused here, before anything runs.
    const QStringList refusals = m_list->refusals();
    if (refusals.isEmpty())
        return true;
    widgets::Ask::message(this,
                          refusals.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nNada foi executado."),
                          QStringLiteral("Domínios"), widgets::Ask::Icon::Warning);
    return false;
}

QString TfrmDomains::saveScript() const {
    return m_list->script();
}

void TfrmDomains::afterSave() {
    QStringList names;
    for (const DomainRow& r : m_list->rows())
        names << r.name;
    // Every row's name is read again, not only the ones the script changed.
    m_list->markSaved(readDomains(transaction(), names));
}

std::vector<shell::WindowEntry> TfrmDomains::registrations() {
    return entries<TfrmDomains>(core::kind::Dominios, QStringLiteral("Domínios"), Section,
                                &TfrmDomains::AddDomain, &TfrmDomains::NewDomainRow);
}

} // namespace qm::objects
