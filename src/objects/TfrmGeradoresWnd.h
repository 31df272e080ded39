#pragma once

#include "objects/GeneratorList.h"
#include "objects/TfrmWorkList.h"
#include "shell/WindowRegistry.h"

#include <map>
#include <vector>

namespace qm::objects {

// The generators window: generators of one database collected as rows with their current values; the
// values and names changed and new generators made are saved as one script.
class TfrmGeradoresWnd : public TfrmWorkList {
    Q_OBJECT
public:
    explicit TfrmGeradoresWnd(const core::TItemKind& selected, QWidget* parent = nullptr);

    // The commands that open the window, for the program's list of windows.
    static std::vector<shell::WindowEntry> registrations();

    GeneratorList* list() const { return m_list; }

    // Adds a generator of the database (unless listed) and reads the values of the rows without pending
    // work again; rows being changed keep what the user typed.
    void AddGenerator(const QString& name);
    void AddGenerators(const QStringList& names);
    // A new generator row ("Novo Gerador...").
    void NewGeneratorRow();

protected:
    bool prepareSave() override;
    QString saveScript() const override;
    void afterSave() override;
    void insertRow() override;

private:
    GeneratorList* m_list;
    std::map<QString, GeneratorDefinition> m_kept;
};

} // namespace qm::objects
