#pragma once

// How a port box shows its entries: closed, each chosen entry fitted to the box with its COM
// number whole, the start of its device name kept and the ellipsis on the baseline; open, every
// entry whole.

#include <QStringList>

class QComboBox;

namespace ktrf::testsupport {

// Goes through every entry of the shown `box`, drawn in the Qt style named `style`, closed and
// then open. One line per fault; empty when there is none. The box's items must be whole port
// entries ("device (COMn)"); its style is the application's again afterwards.
QStringList PortListFaults(QComboBox& box, const QString& style);

} // namespace ktrf::testsupport
