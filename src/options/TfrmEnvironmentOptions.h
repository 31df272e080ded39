#pragma once

#include "options/EnvironmentSettings.h"
#include "shell/WindowRegistry.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace qm::options {

// "Configurações Padrões": language, grid look, quick filter and file associations, kept in
// "Config.ini". A new language is used by the windows opened after "Ok"; the main window and the grid
// settings follow at the program's next start.
class TfrmEnvironmentOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEnvironmentOptions(QWidget* parent = nullptr);

    static std::vector<shell::WindowEntry> registrations();
    // Paints a grid with a look of gridLooks() ("Normal": the native look).

    // What the controls hold now.
    EnvironmentSettings settings() const;
    void SpTBXButton1Click(); // Ok
    void cbTemaChange();

    QTabWidget* pgcOpcoes;
    QComboBox* cbTema;
    QTableWidget* cxTema;
    QComboBox* spLanguage;
    QCheckBox* chkGdb;
    QCheckBox* chkFdb;
    QCheckBox* chkFiltraRap;
    QPushButton* SpTBXButton1;
    QPushButton* SpTBXButton2;

private:
    EnvironmentSettings m_read;
};

} // namespace qm::options
