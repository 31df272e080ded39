#pragma once

#include <QString>

class QWidget;

namespace qm::widgets {

// Asks for the Firebird client library a registration or a new database connects through: the chosen
// file, or empty when the user cancels.
QString chooseClientLibrary(QWidget* parent);

} // namespace qm::widgets
