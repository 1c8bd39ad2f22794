/*
 * Parses the D and M items of the monitor lists, turns them into the shared polling flags, and
 * builds the Modbus write-single-coil frame. SetMonitorFlags clears and refills DMonitor and
 * MMonitor and records the highest flagged number of each. Only then does it set MonitorScan.
 */
#include "monitor/MonitorItems.h"

#include "common/Crc16.h"
#include "common/SharedState.h"
#include "common/StringHelpers.h"

#include <QListWidget>
#include <algorithm>

namespace ktrf {

std::optional<std::uint16_t> ItemNumber(const QString& item, QChar letter) {
    const QString t = TrimBlanks(item);
    // Trimmed, " D100 " is four characters and names 100, while "D123456" is seven and names
    // nothing. "D65536" passes this test but fails the range test below.
    if (t.size() < 2 || t.size() > 6 || t.front() != letter) {
        return std::nullopt;
    }
    const QString digits = t.mid(1);
    if (!IsDigits(digits)) {
        return std::nullopt;
    }
    const std::int64_t n = DigitsValue(digits);
    if (n > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(n);
}

QString ItemShownText(const QString& item) {
    return TrimBlanks(item.left(6));
}

namespace {

std::int32_t FlagAll(const QStringList& items, QChar letter, FlagList& flags) {
    flags.fill(false);
    // The result is 0 both when no item is valid and when the only item is number 0.
    std::int32_t last = 0;
    for (const QString& item : items) {
        if (const auto n = ItemNumber(item, letter)) {
            flags[*n] = true;
            last = std::max<std::int32_t>(last, *n);
        }
    }
    return last;
}

} // namespace

void SetMonitorFlags(const QStringList& lstD, const QStringList& lstM) {
    MonitorDEnd = FlagAll(lstD, u'D', DMonitor);
    MonitorMEnd = FlagAll(lstM, u'M', MMonitor);
    MonitorScan = true;
}

QStringList ListItems(const QListWidget* list) {
    QStringList out;
    out.reserve(list->count());
    for (int i = 0; i < list->count(); ++i) {
        out << list->item(i)->text();
    }
    return out;
}

int ChosenRow(const QListWidget* list) {
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    return chosen.isEmpty() ? -1 : list->row(chosen.front());
}

void SetMonitorFlags(const QListWidget* LstD, const QListWidget* LstM) {
    SetMonitorFlags(ListItems(LstD), ListItems(LstM));
}

std::array<std::uint8_t, 8> CoilToggleFrame(std::uint8_t address, std::uint16_t coil, bool on) {
    // Coil 7 switched on at address 1 gives 01 05 00 07 FF 00 followed by the CRC; switching it
    // off puts 00 00 in the value bytes.
    std::array<std::uint8_t, 8> f{address,
                                  0x05,
                                  static_cast<std::uint8_t>(coil >> 8),
                                  static_cast<std::uint8_t>(coil & 0xFF),
                                  static_cast<std::uint8_t>(on ? 0xFF : 0x00),
                                  0x00,
                                  0,
                                  0};
    const auto crc = CRC16(f.data(), 6);
    // The two CRC bytes go out in the reverse of the order CRC16 returns them.
    f[6] = crc[1];
    f[7] = crc[0];
    return f;
}

} // namespace ktrf
