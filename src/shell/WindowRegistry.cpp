#include "shell/WindowRegistry.h"

#include "core/ObjectKinds.h"
#include "core/WindowCaptions.h"

#include <QVariant>
#include <QWidget>
#include <map>

namespace qm::shell {

namespace {

// A window remembers what opened it: the key its opener finds it again by (empty: never found again),
// and its form section (the generators' "most recent" search).
const char* const KeyProperty = "qmWindowKey";
const char* const FormProperty = "qmWindowForm";

std::map<QString, WindowEntry>& entries() {
    static std::map<QString, WindowEntry> map;
    return map;
}

// The picture of the object kind a command names ("Open:Tabelas", "New:Índices"); -1 for a tool.
int kindImage(const WindowEntry& e) {
    const core::ObjectKind* k = core::findObjectKind(e.command.section(u':', 1));
    return k ? k->imageIndex : -1;
}

QWidget* findByKey(const WindowHost& host, const QString& key) {
    for (QWidget* w : host.childWindows())
        if (w->property(KeyProperty).toString() == key)
            return w;
    return nullptr;
}

QWidget* mostRecentOfForm(const WindowHost& host, const QString& form) {
    const QList<QWidget*> list = host.childWindows();
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i]->property(FormProperty).toString() == form)
            return list[i];
    return nullptr;
}

QString title(const WindowEntry& e) {
    return core::windowTitle(e.title, e.formSection);
}

// Makes the window of an entry and hands it to the host; null when the window could not be made.
QWidget* make(WindowHost& host, const WindowEntry& e, const OpenRequest& request, const QString& key,
              const QString& caption, ChildWindow child) {
    QWidget* form = e.create(request);
    if (!form)
        return nullptr;
    form->setProperty(KeyProperty, key);
    form->setProperty(FormProperty, e.formSection);
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    if (e.imageIndex >= 0)
        child.imageIndex = e.imageIndex;
    // A window without a button text of its own shows its caption on its button.
    if (child.withButton && child.buttonText.isEmpty())
        child.buttonText = form->windowTitle();
    host.addChild(form, child);
    return form;
}

void openObject(WindowHost& host, const WindowEntry& e, const OpenRequest& request) {
    const core::TItemKind& r = *request.record;
    const QString key = e.formSection + u'|' + QString::number(r.databaseId()) + u'|' + r.ObjectName;
    if (QWidget* open = findByKey(host, key)) {
        host.activate(open);
        return;
    }
    make(host, e, request, key, core::objectWindowCaption(title(e), r),
         {r.ObjectName, kindImage(e), r.databaseId(), true});
}

void openDatabaseWindow(WindowHost& host, const WindowEntry& e, const OpenRequest& request) {
    const core::TItemKind& r = *request.record;
    QWidget* form = nullptr;
    if (e.reuseMostRecent) {
        if (QWidget* recent = mostRecentOfForm(host, e.formSection)) {
            recent->show();
            return;
        }
        form = make(host, e, request, {}, e.ownCaption ? e.ownCaption(r) : QString(),
                    {{}, kindImage(e), r.databaseId(), false});
    } else {
        const QString key = e.formSection + u'|' + QString::number(r.databaseId());
        form = findByKey(host, key);
        if (!form) {
            // A window with a caption of its own is not found by the searches of its kind.
            const bool own = bool(e.ownCaption);
            form = make(host, e, request, own ? QString() : key,
                        own ? e.ownCaption(r) : core::databaseWindowCaption(title(e), r),
                        {title(e), kindImage(e), r.databaseId(), true});
        }
    }
    if (!form)
        return;
    if (e.present)
        e.present(form, request);
    form->show();
    if (e.bringToFront)
        host.activate(form);
}

} // namespace

void WindowRegistry::add(WindowEntry entry) {
    const QString command = entry.command;
    entries()[command] = std::move(entry);
}

void WindowRegistry::add(std::vector<WindowEntry> list) {
    for (WindowEntry& e : list)
        add(std::move(e));
}

const WindowEntry* WindowRegistry::find(const QString& command) {
    auto it = entries().find(command);
    return it == entries().end() ? nullptr : &it->second;
}

bool WindowRegistry::has(const QString& command) {
    return find(command) != nullptr;
}

void WindowRegistry::clear() {
    entries().clear();
}

bool WindowRegistry::open(WindowHost& host, const QString& command, const OpenRequest& in) {
    const WindowEntry* found = find(command);
    if (!found)
        return false;
    // The entry is copied: an opener may register or clear entries while it runs.
    const WindowEntry e = *found;
    OpenRequest request = in;
    if (!request.record) {
        if (e.needs == WindowEntry::Needs::FirstWhenNoneSelected && !host.selectFirstWhenNoneSelected())
            return true;
        request.record = host.selectedRecord();
    }
    const core::TItemKind* r = request.record;
    if (e.needs != WindowEntry::Needs::Nothing && !r)
        return true;
    if (e.needs == WindowEntry::Needs::Object && !r->isObject())
        return true;
    if (e.allowed && !e.allowed(request))
        return true;
    switch (e.scope) {
    case WindowScope::Dialog:
        e.create(request);
        break;
    case WindowScope::Object:
        openObject(host, e, request);
        break;
    case WindowScope::Database:
        openDatabaseWindow(host, e, request);
        break;
    case WindowScope::Creation:
        make(host, e, request, {}, {},
             {e.buttonTextNow ? e.buttonTextNow() : e.buttonText, kindImage(e), r ? r->databaseId() : 0});
        break;
    case WindowScope::Tool: {
        // A tool with a title is captioned for the node's database; one without keeps its own caption.
        const bool titled = r && !e.title.isEmpty();
        make(host, e, request, {}, titled ? core::toolWindowCaption(e.title, e.formSection, *r) : QString(),
             {titled ? title(e) : e.buttonText, -1, r ? r->databaseId() : 0});
        break;
    }
    }
    return true;
}

} // namespace qm::shell
