#pragma once

#include "objects/ExceptionList.h"
#include "objects/TfrmWorkList.h"
#include "shell/WindowRegistry.h"

#include <vector>

namespace qm::objects {

// The exceptions window: exceptions of one database collected as rows, their names, messages and
// descriptions edited and saved as one script.
class TfrmExceptions : public TfrmWorkList {
    Q_OBJECT
public:
    explicit TfrmExceptions(const core::TItemKind& selected, QWidget* parent = nullptr);

    static std::vector<shell::WindowEntry> registrations();

    ExceptionList* list() const { return m_list; }

    void AddException(const QString& name);
    void NewExceptionRow();

    // The "Texto da Exceção" page: the message of the current row.
    widgets::SqlTextEdit* DBSynEdit1 = nullptr;

protected:
    bool prepareSave() override;
    QString saveScript() const override;
    void afterSave() override;
    void insertRow() override;
    void currentRowChanged(int row) override;

private:
    ExceptionList* m_list;
    bool m_showingMessage = false;
};

} // namespace qm::objects
