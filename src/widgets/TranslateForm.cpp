/*
 * Applies a language file to a window. The window's section is the part of its object name before
 * the first underscore, and its caption comes from key Caption. Each named object found by collect
 * takes its text from that section and, where it has one, its tool tip from the section with
 * "_hints" appended. TranslateControls does the same for part of a window under a given section.
 * Both do nothing for core::LanguageState::Portuguese, and both reuse the run's open language file
 * when its path matches.
 */
#include "widgets/TranslateForm.h"

#include "core/IniFile.h"
#include "core/Language.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>

namespace qm::widgets {

namespace {

// The objects of a window in creation order, without the contents of windows of their own.
void collect(QObject* parent, QWidget* root, QList<QObject*>& out) {
    for (QObject* child : parent->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            // Child windows other than menus and dock widgets, and every MDI sub-window, are
            // skipped together with everything inside them.
            if (w != root && ((w->isWindow() && !qobject_cast<QMenu*>(w) && !qobject_cast<QDockWidget*>(w)) ||
                              qobject_cast<QMdiSubWindow*>(w)))
                continue;
        }
        out << child;
        collect(child, root, out);
    }
}

void setTabPage(QWidget* page, const QString& text, const QString& hint) {
    // A page lives in the tab widget's stack; the tab widget is its grandparent.
    for (QWidget* p = page->parentWidget(); p; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            const int index = tabs->indexOf(page);
            if (index >= 0) {
                tabs->setTabText(index, text);
                tabs->setTabToolTip(index, hint);
            }
            return;
        }
    }
}

bool isTabPage(QWidget* w) {
    QWidget* stack = w->parentWidget();
    return stack && qobject_cast<QTabWidget*>(stack->parentWidget()) &&
           qobject_cast<QTabWidget*>(stack->parentWidget())->indexOf(w) >= 0;
}

void translateOne(QObject* o, const core::IniFile& ini, const QString& section) {
    const QString name = o->objectName();
    if (name.isEmpty())
        return;
    const QString hintSection = section + QStringLiteral("_hints");
    // Item views name their columns in a property; each column has a key of its own.
    if (auto* view = qobject_cast<QAbstractItemView*>(o)) {
        const QStringList columns = view->property("qmColumnNames").toStringList();
        if (auto* model = view->model())
            for (int i = 0; i < columns.size() && i < model->columnCount(); ++i) {
                const QString text = ini.value(section, columns[i]);
                // An empty value still replaces the header when the key exists, so a blank column
                // title is possible; a missing key keeps the header.
                if (!text.isEmpty() || ini.keys(section).contains(columns[i], Qt::CaseInsensitive))
                    model->setHeaderData(i, Qt::Horizontal, text);
            }
        return;
    }
    const QString text = ini.value(section, name);
    const QString hint = ini.value(hintSection, name);
    // Nothing changes when both the text and the hint are empty, so untranslated objects keep
    // their texts; otherwise both are set, and an empty one clears.
    if (text.isEmpty() && hint.isEmpty())
        return;
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(text);
        b->setToolTip(hint);
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(text);
        l->setToolTip(hint);
    } else if (auto* d = qobject_cast<QDockWidget*>(o)) {
        d->setWindowTitle(text);
        d->setToolTip(hint);
    } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
        g->setTitle(text);
        g->setToolTip(hint);
    } else if (auto* c = qobject_cast<QComboBox*>(o)) {
        c->clear();
        // Each item is followed by a comma; a last item without one is taken as well.
        const QStringList items = text.split(u',');
        for (qsizetype i = 0; i < items.size(); ++i)
            if (i + 1 < items.size() || !items[i].isEmpty())
                c->addItem(items[i]);
        if (c->count() > 0)
            c->setCurrentIndex(0);
    } else if (auto* m = qobject_cast<QMenu*>(o)) {
        m->setTitle(text);
        m->setToolTip(hint);
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(text);
        a->setToolTip(hint);
    } else if (auto* w = qobject_cast<QWidget*>(o); w && isTabPage(w)) {
        setTabPage(w, text, hint);
    }
}

} // namespace

QString formSection(const QWidget* window) {
    // An object name such as "TFormMain_2" gives the section "TFormMain"; a name without an
    // underscore is its own section.
    return window->objectName().section(u'_', 0, 0);
}

namespace {

std::shared_ptr<core::IniFile> languageIni(const QString& languageFile) {
    // The open language file of the run serves when it is the one asked for.
    std::shared_ptr<core::IniFile> ini = core::lang().LanguageIni;
    if (!ini || ini->path() != languageFile)
        ini = std::make_shared<core::IniFile>(languageFile);
    return ini;
}

void translateControls(QWidget* root, const core::IniFile& ini, const QString& section) {
    QList<QObject*> objects;
    collect(root, root, objects);
    for (QObject* o : objects)
        translateOne(o, ini, section);
}

} // namespace

void TranslateForm(QWidget* window, const QString& languageFile) {
    if (!window || languageFile == core::LanguageState::Portuguese)
        return;
    const std::shared_ptr<core::IniFile> ini = languageIni(languageFile);
    // Updates are off while the texts change, so the window repaints once at the end.
    window->setUpdatesEnabled(false);
    const QString section = formSection(window);
    window->setWindowTitle(ini->value(section, QStringLiteral("Caption")));
    translateControls(window, *ini, section);
    window->setUpdatesEnabled(true);
}

void TranslateControls(QWidget* part, const QString& section, const QString& languageFile) {
    if (!part || languageFile == core::LanguageState::Portuguese)
        return;
    translateControls(part, *languageIni(languageFile), section);
}

} // namespace qm::widgets
