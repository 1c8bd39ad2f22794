#pragma once

class QComboBox;

namespace ktrf {

// Fills Cbo with the entries of every serial port and selects the first.
void ListComPorts(QComboBox* Cbo);

} // namespace ktrf
