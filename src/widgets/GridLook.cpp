#include "widgets/GridLook.h"

#include "options/EnvironmentSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPalette>
#include <QTableView>
#include <QTreeView>

namespace qm::widgets {

namespace {

QColor rgb(unsigned value) {
    return QColor(QRgb(value));
}

} // namespace

void paintGridLook(QAbstractItemView* grid, const QString& look) {
    const options::GridLookColours c = options::gridLookColours(look);
    if (c.native()) {
        // The style sheet goes first: taking it away puts back the palette it found.
        grid->setStyleSheet(QString());
        grid->setPalette(QApplication::palette(grid));
        return;
    }
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, rgb(c.base));
    p.setColor(QPalette::AlternateBase, rgb(c.alternate));
    p.setColor(QPalette::Text, rgb(c.text));
    p.setColor(QPalette::Highlight, rgb(c.highlight));
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    grid->setPalette(p);
    grid->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; "
                                       "border: 0px; border-right: 1px solid %3; padding: 3px; }")
                            .arg(rgb(c.header).name(), rgb(c.headerText).name(), rgb(c.alternate).name()));
}

void ApplyGridLook(QWidget* window, const QString& skinName) {
    if (!window)
        return;
    QList<QAbstractItemView*> grids;
    for (QTableView* grid : window->findChildren<QTableView*>())
        grids << grid;
    // The data grid shows its rows in a tree view named "gridView"; the explorer-like trees keep the
    // native look.
    for (QTreeView* rows : window->findChildren<QTreeView*>(QStringLiteral("gridView")))
        grids << rows;
    for (QAbstractItemView* grid : grids) {
        grid->setProperty("nativeLook", skinName == QStringLiteral("Normal"));
        grid->setProperty("skinName", skinName);
        // Grids are created native: the native look (and an empty or unknown setting) leaves them as
        // their window made them.
        if (!options::gridLookColours(skinName).native())
            paintGridLook(grid, skinName);
    }
}

} // namespace qm::widgets
