#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace qm::tables {

// The field picker of the indexes window: the fields of one table in two lists, those the index uses
// (in order) and the others. "Ok" gives the fields in use joined by ",".
class TfrmTableFields : public QDialog {
    Q_OBJECT
public:
    // The table, its fields in position order, and the fields the index uses now (in its order).
    TfrmTableFields(const QString& table, const QStringList& tableFields, const QStringList& inUse,
                    QWidget* parent = nullptr);

    // The fields in use, in list order ("Ok"); empty after "Cancelar".
    const QStringList& chosen() const { return m_chosen; }
    QString resultText() const { return m_chosen.join(u','); }

    // The arrows: the selected field (or the first) of one list goes to the end of the other.
    void moveIntoUse();
    void moveOutOfUse();

    QLabel* lblNomeTabela = nullptr;
    QListWidget* lstDisponiveis = nullptr;
    QListWidget* lstEmUso = nullptr;
    QToolButton* btnRemover = nullptr;   // upper arrow: out of use
    QToolButton* btnAdicionar = nullptr; // lower arrow: into use
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    static void move(QListWidget* from, QListWidget* to);

    QStringList m_chosen;
};

} // namespace qm::tables
