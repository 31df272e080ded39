#include "objects/WindowEdits.h"

#include "widgets/Ask.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>

namespace qm::objects {

namespace {

class ActivationWatch : public QObject {
public:
    ActivationWatch(QWidget* window, std::function<void()> onActivate)
        : QObject(window), m_window(window), m_onActivate(std::move(onActivate)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window) {
            if (event->type() == QEvent::WindowActivate && m_window->isWindow())
                m_onActivate();
            else if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
                watchSubWindow();
        }
        return false;
    }

private:
    void watchSubWindow() {
        auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
        if (!sub || sub == m_sub)
            return;
        m_sub = sub;
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                        m_onActivate();
                });
    }

    QWidget* m_window;
    QPointer<QMdiSubWindow> m_sub;
    std::function<void()> m_onActivate;
};

} // namespace

void watchActivation(QWidget* window, std::function<void()> onActivate) {
    new ActivationWatch(window, std::move(onActivate));
}

bool confirmDiscardEdits(QWidget* window) {
    return widgets::Ask::question(
        window, QStringLiteral("Há alterações não gravadas nesta janela. Deseja fechá-la e descartá-las?"),
        QStringLiteral("Alterações não gravadas"), widgets::Ask::Icon::Warning);
}

} // namespace qm::objects
