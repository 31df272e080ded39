#pragma once

#include "core/ConnectionValues.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace qm::widgets {
class TPasswordEdit;
}

namespace qm::shell {

class TfrmPrincipal;

// The register-database dialog: server, database file, connection name, user, password, client library
// and server version; a preview of the database's objects; registration after a connection test.
class TfrmRegistrarBase : public QDialog {
    Q_OBJECT
public:
    TfrmRegistrarBase(TfrmPrincipal* main, const QString& databasePath = {},
                      const QString& connectionName = {});

    // The connection name the file part of a path gives: without its last four characters (".FDB").
    static QString connectionNameFor(const QString& databasePath);

    void btnTestarConexaoClick();
    void btnRegConnectionClick();
    void updateRegisterButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void databaseFieldLeft();
    void chooseDatabaseFile();
    void chooseLibrary();
    // The connection the fields describe.
    core::ConnectionValues connectionValues() const;

    TfrmPrincipal* m_main;
    QLineEdit* edtServer;
    QLineEdit* edtDBName;
    QLineEdit* edtConectionName;
    QLineEdit* edtUser;
    widgets::TPasswordEdit* edtPass;
    QLineEdit* edtDLL;
    QComboBox* spFirebird;
    QTreeWidget* tvDatabases;
    QPushButton* btnTestarConexao;
    QPushButton* btnRegConnection;
    QPushButton* btnCancel;
};

} // namespace qm::shell
