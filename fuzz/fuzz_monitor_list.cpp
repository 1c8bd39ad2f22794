// The monitor-list reader on arbitrary bytes: it must end with a result, never crash, hang or
// hold more items than a list may.

#include "monitor/MonitorItems.h"
#include "monitor/MonitorListFile.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ktrf::MonitorListRead r = ktrf::ReadMonitorList(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (r.dItems.size() > ktrf::kMaxListItems || r.mItems.size() > ktrf::kMaxListItems ||
        (r.ok && !r.started)) {
        std::abort();
    }
    for (const QString& item : r.dItems) {
        if (const auto n = ktrf::ItemNumber(item, u'D'); n && *n > 65535) {
            std::abort();
        }
    }
    // What was read is written and read back the same.
    if (r.ok) {
        const auto again = ktrf::ReadMonitorList(ktrf::MonitorListText(r.dItems, r.mItems));
        if (!again.ok || again.dItems.size() != r.dItems.size() ||
            again.mItems.size() != r.mItems.size()) {
            std::abort();
        }
    }
    return 0;
}
