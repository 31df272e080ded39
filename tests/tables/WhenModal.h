#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qm::test {

// Acts on the next modal dialog of type Dialog once it is shown (exec() is running): the tests' hand on
// a dialog that a window opens and waits for. Gives up after `msecs`.
template <class Dialog> void whenModal(std::function<void(Dialog*)> act, int msecs = 20000) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited, msecs] {
        *waited += 10;
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && *waited < msecs)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            act(dialog);
    });
    timer->start(10);
}

} // namespace qm::test
