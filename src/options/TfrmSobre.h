#pragma once

#include "shell/WindowRegistry.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace qm::options {

// "Sobre Quillmarsh": the program's name and version, the Firebird client library and Qt it runs with,
// the licences of the libraries it uses, and its contributors.
class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget* parent = nullptr);

    static std::vector<shell::WindowEntry> registrations();

    QLabel* lblNome;
    QLabel* lblVersao;
    QTabWidget* pgcSobre;
    QTextBrowser* mmSobre;
    QTextBrowser* mmLicencas;
    QTextBrowser* mmColaboradores;
    QPushButton* btnFechar;
};

} // namespace qm::options
