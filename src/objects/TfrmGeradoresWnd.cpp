/*
 * Shows the generators of one database as rows of a TfrmWorkList, with a GeneratorList as its
 * model and the captions from names(). Adding names trims them, lists them and reads the values
 * again through the window's transaction. A save calls prepareSave, saveScript and afterSave in
 * that order: prepareSave asks before renamed generators are dropped and fills m_kept with their
 * definitions, saveScript builds the script from the list and m_kept, and afterSave marks the rows
 * saved. registrations() gives the open commands plus an edit command that reuses the latest
 * window.
 */
#include "objects/TfrmGeradoresWnd.h"

#include "core/Identifiers.h"
#include "core/WindowCaptions.h"
#include "objects/ObjectUsage.h"

#include <QTableView>

namespace qm::objects {

namespace {

const QString Section = QStringLiteral("frmGeradoresWnd");

// The first seven values go through the Names constructor; the tab, edit, empty-list and save-hint
// names are set on the copy afterwards.
TfrmWorkList::Names names() {
    TfrmWorkList::Names n{Section,
                          QStringLiteral("Geradores"),
                          core::kind::Geradores,
                          QStringLiteral("Geradores"),
                          QStringLiteral("Script de Geradores"),
                          QStringLiteral("DROP GENERATOR "),
                          QStringLiteral("Apagando Gerador ")};
    n.tabs = QStringLiteral("sptbxGeradores");
    n.allTab = QStringLiteral("Todas DDL");
    n.allEdit = QStringLiteral("synAllDDL");
    n.emptyText = QStringLiteral("Sem geradores abertos.");
    n.saveHint = QStringLiteral("Gravar");
    return n;
}

} // namespace

TfrmGeradoresWnd::TfrmGeradoresWnd(const core::TItemKind& selected, QWidget* parent)
    : TfrmWorkList(selected, new GeneratorList, names(), parent),
      m_list(static_cast<GeneratorList*>(model())) {
    setIntegerTextColumn(GeneratorList::Value);
    finishUi();
    setColumnWidths({{GeneratorList::Name, 260}});
}

void TfrmGeradoresWnd::AddGenerator(const QString& name) {
    AddGenerators({name});
}

void TfrmGeradoresWnd::AddGenerators(const QStringList& names) {
    QStringList trimmed;
    // Names are trimmed so that " GEN_X" and "GEN_X" count as one generator in the list.
    for (const QString& name : names)
        trimmed << name.trimmed();
    m_list->addExistingNames(trimmed);
    guarded([this] { m_list->refreshValues(transaction()); });
    // The first row is made current, not the added one.
    setCurrentRow(0);
}

void TfrmGeradoresWnd::NewGeneratorRow() {
    setCurrentRow(m_list->newRow());
}

void TfrmGeradoresWnd::insertRow() {
    NewGeneratorRow();
}

bool TfrmGeradoresWnd::prepareSave() {
    // A new name drops the generator and creates it again: say when something uses it, and keep what
    // it had besides its value.
    QStringList renamed;
    for (int row : m_list->renamedRows())
        renamed << m_list->row(row).originalName;
    // m_kept is emptied on every save so definitions from an earlier save never reach this script;
    // with no renames the save goes ahead with an empty map.
    m_kept.clear();
    if (renamed.isEmpty())
        return true;
    if (!confirmDrops(QStringLiteral("O gerador"), dependedOn::Generator, renamed))
        return false;
    // The result of guarded is the result of prepareSave, so a failure while reading the
    // definitions stops the save the way a refused confirmation does.
    return guarded([&] {
        for (const QString& name : renamed)
            m_kept[name] = GeneratorList::readDefinition(transaction(), name);
    });
}

QString TfrmGeradoresWnd::saveScript() const {
    // Depends on prepareSave having filled m_kept for the same save.
    return m_list->script(m_kept);
}

void TfrmGeradoresWnd::afterSave() {
    m_list->markSaved();
}

std::vector<shell::WindowEntry> TfrmGeradoresWnd::registrations() {
    std::vector<shell::WindowEntry> list =
        entries<TfrmGeradoresWnd>(core::kind::Geradores, QStringLiteral("Geradores"), Section,
                                  &TfrmGeradoresWnd::AddGenerator, &TfrmGeradoresWnd::NewGeneratorRow);
    // The generators window stays where it is when a generator is added or a new one started.
    for (shell::WindowEntry& e : list)
        e.bringToFront = false;
    // "Editar Gerador": the most recent generators window as it is, or a new one without a button.
    shell::WindowEntry edit = list.front();
    edit.command = QStringLiteral("Edit:") + core::kind::Geradores;
    edit.reuseMostRecent = true;
    edit.ownCaption = [](const core::TItemKind& r) { return core::editGeneratorCaption(r); };
    list.push_back(edit);
    return list;
}

} // namespace qm::objects
