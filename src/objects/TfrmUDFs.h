#pragma once

#include "objects/TfrmWorkList.h"
#include "objects/UdfList.h"
#include "shell/WindowRegistry.h"

#include <vector>

namespace qm::objects {

// The UDFs window: external functions of one database collected as rows with their library, entry
// point, arguments and return; changed and new declarations are saved as one script.
class TfrmUDFs : public TfrmWorkList {
    Q_OBJECT
public:
    explicit TfrmUDFs(const core::TItemKind& selected, QWidget* parent = nullptr);

    static std::vector<shell::WindowEntry> registrations();

    UdfList* list() const { return m_list; }

    void AddUDF(const QString& name);
    void NewUDFRow();

protected:
    bool prepareSave() override;
    QString saveScript() const override;
    void afterSave() override;
    void insertRow() override;

private:
    UdfList* m_list;
};

} // namespace qm::objects
