#pragma once

#include <QMainWindow>

namespace qm {

// The main window: the explorer at the left, child windows in the MDI area.
class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
};

} // namespace qm
