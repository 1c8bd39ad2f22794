#pragma once

// The items of the monitor window's two lists ("D100", "M7"), the polling flags they turn into
// and the single-coil frame F7 stages for one of them.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

class QListWidget;

namespace ktrf {

// The most items one list holds.
inline constexpr int kMaxListItems = 65536;

// The register or coil an item names: the whole item, trimmed of blanks, must be `letter`
// followed by 1 to 5 decimal digits with a value of at most 65535. Items made by the add
// dialog always are; a hand-edited list file may hold anything, and such items name nothing.
std::optional<std::uint16_t> ItemNumber(const QString& item, QChar letter);

// The text an item is shown by in messages: its first six characters, trimmed.
QString ItemShownText(const QString& item);

// Rebuilds DMonitor and MMonitor from the items and bounds the scan by the last flagged
// register and coil (MonitorScan, MonitorDEnd, MonitorMEnd). Items that name nothing are
// skipped.
void SetMonitorFlags(const QStringList& lstD, const QStringList& lstM);
void SetMonitorFlags(const QListWidget* LstD, const QListWidget* LstM);

// The items of a list box, in list order.
QStringList ListItems(const QListWidget* list);

// The row of the item the user has chosen, -1 when none is. Chosen means selected: a list
// keeps a current row without a selection (Tab into the list, a click on its empty area), and
// the keys that act on an item must not act on one the user does not see chosen.
int ChosenRow(const QListWidget* list);

// Write single coil (function 0x05): switches `coil` on when `on`, off otherwise.
std::array<std::uint8_t, 8> CoilToggleFrame(std::uint8_t address, std::uint16_t coil, bool on);

} // namespace ktrf
