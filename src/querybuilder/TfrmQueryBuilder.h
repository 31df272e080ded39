#pragma once

#include "core/TItemKind.h"
#include "fb/Attachment.h"
#include "querybuilder/QueryBuilderState.h"
#include "shell/WindowRegistry.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::querybuilder {

class TFloatingWindow;
class TfrmJuncoes;

// The list of tables and views: its items are dragged with their names.
class TObjectList : public QListWidget {
    Q_OBJECT
public:
    static inline const QString MimeType = QStringLiteral("application/x-quillmarsh-relation");
    explicit TObjectList(QWidget* parent = nullptr);

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

// The work area: takes any drag, turns a dropped table name into a table window, and draws the join
// lines under the table windows.
class TBuilderCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TBuilderCanvas(QWidget* parent = nullptr);
    // Draws the lines between windows; set by the builder.
    std::function<void(QPainter&)> drawLines;
    // Grows to hold every child window (at least the visible area).
    void fitChildren(const QSize& visible);

signals:
    void tableDropped(const QString& table, const QPoint& pos);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// "Construtor de Consultas": tables dragged onto a work area, ticked fields, joins in a grid, and the
// SELECT text built from them, run in a new SQL editor on the same database.
class TfrmQueryBuilder : public QWidget {
    Q_OBJECT
public:
    // Join grid columns.
    enum Column { ColJoin, ColFrom, ColTo, ColCondition, ColumnCount };

    explicit TfrmQueryBuilder(QWidget* parent = nullptr);
    ~TfrmQueryBuilder() override;

    // Binds the window to the node's database (its open attachment, or one of the window's own) and
    // fills the object list. Throws fb::Error.
    void setConnection(const core::TItemKind& record);

    static std::vector<shell::WindowEntry> registrations();
    // Tests answer the join dialog here instead of a modal box: the handler gets the prepared dialog
    // and returns whether "Ok" ended it. An empty handler restores the modal box.
    static void setJoinDialogHandler(std::function<bool(TfrmJuncoes&)> handler);

    const QueryBuilderState& state() const { return m_state; }
    TFloatingWindow* tableWindow(const QString& table) const;
    QList<TFloatingWindow*> tableWindows() const;

    void AddTableWindow(const QString& table, const QPoint& pos);
    void RemoveTableWindow(TFloatingWindow* window);
    void RefreshTableLists();
    QString BuildSelectText();
    void EditJoinCondition(int row);
    void SpTBXItem1Click(); // Executar SQL
    // The navigator of the join grid.
    void appendJoin();
    void deleteJoin();
    void postJoin();
    void cancelJoin();

    // The lines the work area draws: for each pair of joined fields, its two ends.
    QList<QLine> joinLines() const;

    QToolBar* SpTBXToolbar1;
    QAction* SpTBXItem1;
    QWidget* dpObjetos;
    TObjectList* ListView2;
    QTabWidget* SpTBXTabControl1;
    QScrollArea* ScrollBox1;
    TBuilderCanvas* canvas;
    widgets::SqlTextEdit* SynMemo1;
    QLabel* lblTabelaMestre;
    QComboBox* cbMainTable;
    QToolBar* navJuncoes;
    QTableWidget* cxGrid1;
    QLabel* lblProblemas;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildJoinGrid();
    // Shows a join row of the state in the grid's row.
    void showJoinRow(int row);
    // Takes the grid row's editors into the state.
    void takeJoinRow(int row);
    QComboBox* rowCombo(int row, int column) const;
    class QLineEdit* rowCondition(int row) const;
    void reloadJoinGrid();
    // After every change: the SQL text, the problems, the lines.
    void changed();
    void setActiveWindow(TFloatingWindow* window);

    core::TItemKind m_record;
    fb::Attachment m_attachment;
    std::unique_ptr<fb::Transaction> pFIBTransaction1;
    QueryBuilderState m_state;
    QList<QPointer<TFloatingWindow>> m_windows;
    bool m_loadingGrid = false;
};

} // namespace qm::querybuilder
