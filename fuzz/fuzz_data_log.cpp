// The data-log reader on arbitrary bytes: a count within the table, exactly five values per
// record, and a file it read written back and read the same.

#include "monitor/ChartData.h"
#include "monitor/DataLogFile.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ktrf::DataLogRead r = ktrf::ReadDataLog(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!r.ok) {
        return 0;
    }
    if (r.count < 0 || r.count > ktrf::kMaxSamples ||
        r.values.size() != static_cast<std::size_t>(r.count) * ktrf::kPens) {
        std::abort();
    }
    static ktrf::DataLogTable table{};
    for (std::int32_t i = 0; i < r.count; ++i) {
        for (int p = 0; p < ktrf::kPens; ++p) {
            table[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] =
                r.values[static_cast<std::size_t>(i) * ktrf::kPens + static_cast<std::size_t>(p)];
        }
    }
    const ktrf::DataLogRead again = ktrf::ReadDataLog(ktrf::DataLogText(r.count, r.logTT, table));
    if (!again.ok || again.count != r.count || again.logTT != r.logTT || again.values != r.values) {
        std::abort();
    }
    return 0;
}
