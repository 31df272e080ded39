#pragma once

#include "sqltools/TValores.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QWidget;

namespace qm::sqltools {

// Asks for the values of a statement's input parameters: one row per name with a type drop-down
// ("CARACTERE", "INTEIRO", "NUMÉRICO", "DATA") and a value editor that follows the chosen type.
class TfrmParametroConsulta : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParametroConsulta(QWidget* parent = nullptr);

    void setParameterCount(int count) { m_count = count; }
    int parameterCount() const { return m_count; }
    void setParameterNames(const QStringList& names) { m_names = names; }
    // Builds one row per parameter (the count set before, named from the list).
    void BuildRows();

    bool accepted() const { return m_accepted; }
    // One record per parameter, in row order; filled by "Ok".
    const QList<TValores>& values() const { return m_values; }

    // The row's type drop-down and its value editor (tagged row × 200), rows counted from 1.
    QComboBox* typeBox(int row) const;
    QWidget* valueEditor(int row) const;

    QWidget* scrollContent;

private:
    void typeChanged(int row);
    void OkClick();

    int m_count = 0;
    QStringList m_names;
    bool m_accepted = false;
    QList<TValores> m_values;
};

// Shows the dialog for the names; true and the values when the user pressed "Ok". Tests put their own
// answer in place of the dialog with setParameterDialogHook.
bool askParameterValues(QWidget* parent, const QStringList& names, QList<TValores>& values);
using ParameterDialogHook = std::function<bool(const QStringList& names, QList<TValores>& values)>;
void setParameterDialogHook(ParameterDialogHook hook);

} // namespace qm::sqltools
