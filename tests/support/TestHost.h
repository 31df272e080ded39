#pragma once

#include "shell/WindowHost.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace qm::test {

// A window host without a main window: windows opened through it are only recorded and shown, and the
// "selected node" is what the test sets. Lives for one test; the program's host is this one meanwhile.
class TestHost : public shell::WindowHost {
public:
    std::optional<core::TItemKind> selected;
    QList<QPointer<QWidget>> opened;
    QList<shell::ChildWindow> children;
    QStringList changedCategories; // "kind|databaseId", as categoryChanged reported them

    TestHost() {
        connect(this, &shell::WindowHost::categoryChanged, this, [this](const QString& kind, int32_t id) {
            changedCategories << kind + u'|' + QString::number(id);
        });
    }
    ~TestHost() override {
        for (const QPointer<QWidget>& w : opened)
            delete w.data();
    }

    void addChild(QWidget* form, const shell::ChildWindow& child) override {
        form->setAttribute(Qt::WA_DeleteOnClose);
        opened << form;
        children << child;
        form->show();
    }
    QList<QWidget*> childWindows() const override {
        QList<QWidget*> list;
        for (const QPointer<QWidget>& w : opened)
            if (w)
                list << w.data();
        return list;
    }
    void activate(QWidget* form) override { form->raise(); }
    const core::TItemKind* selectedRecord() const override { return selected ? &*selected : nullptr; }
    bool selectFirstWhenNoneSelected() override { return selected.has_value(); }
    QWidget* dialogParent() const override { return nullptr; }
};

} // namespace qm::test
