#pragma once

namespace qm::widgets {

// The wait cursor for the life of the object: restored however the scope is left, exceptions included.
// A message box shown meanwhile (through Ask) shows the arrow.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace qm::widgets
