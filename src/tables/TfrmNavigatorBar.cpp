/*
 * Builds a toolbar over an item view with only the buttons whose bits are set in the mask. Moves
 * change the view's current index, keep its column and ignore rows outside the model. Insert and
 * delete only emit signals, so the owning window decides what they do. Post and cancel find the
 * cell editor that holds the focus and ask the view, through its slots called by name, to commit
 * and close it or only to close it.
 */
#include "tables/TfrmNavigatorBar.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QStyle>

namespace qm::tables {

TfrmNavigatorBar::TfrmNavigatorBar(QAbstractItemView* view, int buttons, QWidget* parent)
    : QToolBar(parent), m_view(view) {
    // The name comes from the view's, so a view named "grdCampos" gives a bar named
    // "grdCampos_Navigator".
    setObjectName(view->objectName() + QStringLiteral("_Navigator"));
    setIconSize(QSize(16, 16));
    const auto add = [&](Button button, const char* name, QStyle::StandardPixmap icon, const QString& hint,
                         auto slot) {
        // Buttons are bit flags: a mask of Insert | Delete (16 | 32 = 48) adds only those two
        // actions, in the order of the calls below.
        if (!(buttons & button))
            return;
        QAction* a = addAction(style()->standardIcon(icon), hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
    };
    // Counts the rows when clicked, not when built, and gives zero when the view has no model.
    const auto rows = [this] { return m_view->model() ? m_view->model()->rowCount() : 0; };
    add(First, "navFirst", QStyle::SP_MediaSkipBackward, QStringLiteral("Primeiro"), [this] { moveTo(0); });
    // From row 0 this asks for -1, which moveTo ignores. With no current index row() is -1, so
    // Prior asks for -2 and Next asks for row 0.
    add(Prior, "navPrior", QStyle::SP_MediaSeekBackward, QStringLiteral("Anterior"),
        [this] { moveTo(m_view->currentIndex().row() - 1); });
    add(Next, "navNext", QStyle::SP_MediaSeekForward, QStringLiteral("Próximo"),
        [this] { moveTo(m_view->currentIndex().row() + 1); });
    add(Last, "navLast", QStyle::SP_MediaSkipForward, QStringLiteral("Último"),
        [this, rows] { moveTo(rows() - 1); });
    add(Insert, "navInsert", QStyle::SP_FileDialogNewFolder, QStringLiteral("Inserir"),
        [this] { emit insertRequested(); });
    add(Delete, "navDelete", QStyle::SP_TrashIcon, QStringLiteral("Apagar"),
        [this] { emit deleteRequested(); });
    add(Edit, "navEdit", QStyle::SP_FileDialogDetailedView, QStringLiteral("Editar"), [this] {
        if (m_view->currentIndex().isValid())
            m_view->edit(m_view->currentIndex());
    });
    add(Post, "navPost", QStyle::SP_DialogApplyButton, QStringLiteral("Gravar"), [this] { post(); });
    add(Cancel, "navCancel", QStyle::SP_DialogCancelButton, QStringLiteral("Cancelar"), [this] { cancel(); });
}

void TfrmNavigatorBar::moveTo(int row) {
    // Rows out of range leave the current index as it is, including the -1 that Last asks for on
    // an empty model.
    if (!m_view->model() || row < 0 || row >= m_view->model()->rowCount())
        return;
    // An invalid current index has column -1, so the move lands on column 0.
    const int column = std::max(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(m_view->model()->index(row, column));
}

QWidget* TfrmNavigatorBar::openEditor() const {
    // The editor is the view's viewport child that holds the focus (or contains it).
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w->parentWidget() == m_view->viewport())
            return w;
    return nullptr;
}

void TfrmNavigatorBar::post() {
    if (QWidget* editor = openEditor()) {
        // commitData and closeEditor are protected slots of the view, so they are reached by name
        // through the meta-object. Commit runs before close so that the typed value reaches the
        // model.
        QMetaObject::invokeMethod(m_view, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(m_view, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

void TfrmNavigatorBar::cancel() {
    // Closes without a commit and with RevertModelCache, so the typed value never reaches the
    // model.
    if (QWidget* editor = openEditor())
        QMetaObject::invokeMethod(
            m_view, "closeEditor", Q_ARG(QWidget*, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
}

} // namespace qm::tables
