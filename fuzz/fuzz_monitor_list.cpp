// The monitor-list reader on arbitrary bytes: it must end with a result, never crash, hang or
// hold more items than a list may, and every item it hands out must name a register or coil
// of its list. The line reader under it gives the lines a whole-buffer cursor gives.

#include "monitor/MonitorItems.h"
#include "monitor/MonitorListFile.h"
#include "monitor/TextLines.h"

#include <QBuffer>
#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>

namespace {

// Each item as ItemNumber takes it, and already in the trimmed form the list shows.
bool AllValid(const QStringList& items, QChar letter) {
    for (const QString& item : items) {
        if (!ktrf::ItemNumber(item, letter) || item != item.trimmed()) {
            return false;
        }
    }
    return true;
}

// Small limits so that short inputs reach the cut lines and the piece ends.
void CheckLineReader(QByteArrayView bytes) {
    constexpr qsizetype kLimit = 7;
    QBuffer buffer;
    buffer.setData(bytes.toByteArray());
    buffer.open(QIODevice::ReadOnly);
    ktrf::DeviceLineReader reader(buffer, kLimit, qint64{1} << 30);
    ktrf::LineCursor cursor(bytes);
    QByteArrayView expected;
    QByteArray line;
    bool cut = false;
    for (;;) {
        const bool more = cursor.next(expected);
        if (reader.next(line, cut) != more) {
            std::abort();
        }
        if (!more) {
            break;
        }
        if (line != expected.first(std::min(kLimit, expected.size())) ||
            cut != (expected.size() > kLimit)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckLineReader(bytes);

    const ktrf::MonitorListRead r = ktrf::ReadMonitorList(bytes);
    if (r.dItems.size() > ktrf::kMaxListItems || r.mItems.size() > ktrf::kMaxListItems ||
        (r.ok && !r.started)) {
        std::abort();
    }
    if (!AllValid(r.dItems, u'D') || !AllValid(r.mItems, u'M')) {
        std::abort();
    }
    // What was read is written and read back the same.
    if (r.ok) {
        const auto again = ktrf::ReadMonitorList(ktrf::MonitorListText(r.dItems, r.mItems));
        if (!again.ok || again.dItems != r.dItems || again.mItems != r.mItems) {
            std::abort();
        }
    }
    return 0;
}
