/*
 * Tracks when an object window becomes active and asks before a window with unsaved edits is
 * closed. watchActivation attaches an ActivationWatch that the window owns as a child object. The
 * watch filters the window's own events, and once the window is placed in an MDI subwindow it also
 * follows that subwindow's state changes. Both paths call onActivate, except in the short settling
 * period after the first show. confirmDiscardEdits is a single warning question.
 */
#include "objects/WindowEdits.h"

#include "widgets/Ask.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace qm::objects {

namespace {

// Parented to the window, so it is destroyed along with it.
class ActivationWatch : public QObject {
public:
    ActivationWatch(QWidget* window, std::function<void()> onActivate)
        : QObject(window), m_window(window), m_onActivate(std::move(onActivate)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window) {
            // A top-level window is told of its activation directly; inside an MDI area the
            // activation arrives through watchSubWindow instead.
            if (event->type() == QEvent::WindowActivate && m_window->isWindow()) {
                activated();
            } else if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
                if (event->type() == QEvent::Show && !m_shownOnce) {
                    // The window read everything as it was shown: the activation that comes with
                    // showing it would only read it all again.
                    m_shownOnce = true;
                    m_settling = true;
                    // The zero-delay timer clears the flag only after the events already queued
                    // have run, so the activation that comes with the first show is ignored.
                    QTimer::singleShot(0, this, [this] { m_settling = false; });
                }
                watchSubWindow();
            }
        }
        // Returning false lets the window receive every event as usual.
        return false;
    }

private:
    void activated() {
        if (!m_settling)
            m_onActivate();
    }

    void watchSubWindow() {
        auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
        // Skipping a subwindow that is already connected avoids calling onActivate twice for one
        // activation.
        if (!sub || sub == m_sub)
            return;
        m_sub = sub;
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Only the change from inactive to active counts; minimising or maximising an
                    // active subwindow calls nothing.
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                        activated();
                });
    }

    QWidget* m_window;
    // Becomes null when the subwindow is destroyed.
    QPointer<QMdiSubWindow> m_sub;
    std::function<void()> m_onActivate;
    bool m_shownOnce = false;
    bool m_settling = false;
};

} // namespace

void watchActivation(QWidget* window, std::function<void()> onActivate) {
    // No pointer is kept, because the window owns the watch.
    new ActivationWatch(window, std::move(onActivate));
}

bool confirmDiscardEdits(QWidget* window) {
    return widgets::Ask::question(
        window, QStringLiteral("Há alterações não gravadas nesta janela. Deseja fechá-la e descartá-las?"),
        QStringLiteral("Alterações não gravadas"), widgets::Ask::Icon::Warning);
}

} // namespace qm::objects
