#pragma once

#include "services/DatabaseCreation.h"
#include "shell/WindowRegistry.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm::widgets {
class TPasswordEdit;
}

namespace qm::services {

// "Criar uma nova Base de Dados": creates an empty database from a server, a file name, a user and
// password, a page size, an SQL dialect, a default character set and a client library.
class TfrmCreateDBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCreateDBase(QWidget* parent = nullptr);

    // The creation the fields describe.
    DatabaseCreation creation() const;
    void btnCriarClick();

    // The result: whether a database was created, and the file name and server as typed.
    bool created() const { return m_created; }
    const QString& fileName() const { return m_fileName; }
    const QString& serverName() const { return m_serverName; }

    static std::vector<shell::WindowEntry> registrations();

    QLineEdit* edtServer;
    QLineEdit* edtDBName;
    QLineEdit* edtUser;
    widgets::TPasswordEdit* edtPass;
    QComboBox* cbPageSize;
    QComboBox* cbDialect;
    QComboBox* cbCharset;
    QLineEdit* edtDLL;
    QPushButton* btnCriar;
    QPushButton* btnCancelar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseDatabaseFile();
    void chooseLibrary();

    bool m_created = false;
    QString m_fileName;
    QString m_serverName;
};

} // namespace qm::services
