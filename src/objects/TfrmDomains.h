#pragma once

#include "objects/DomainList.h"
#include "objects/TfrmWorkList.h"
#include "shell/WindowRegistry.h"

#include <vector>

namespace qm::objects {

// The domains window: domains of one database collected as rows; new domains and changed ones are
// saved as one script of CREATE DOMAIN and ALTER DOMAIN.
class TfrmDomains : public TfrmWorkList {
    Q_OBJECT
public:
    explicit TfrmDomains(const core::TItemKind& selected, QWidget* parent = nullptr);

    static std::vector<shell::WindowEntry> registrations();

    DomainList* list() const { return m_list; }

    // Adds a domain of the database unless it is listed; shows the grid.
    void AddDomain(const QString& name);
    void AddDomains(const QStringList& names);
    // A new domain row ("Novo Domínio...").
    void NewDomainRow();

protected:
    bool prepareSave() override;
    QString saveScript() const override;
    void afterSave() override;
    void insertRow() override;

private:
    DomainList* m_list;
};

} // namespace qm::objects
