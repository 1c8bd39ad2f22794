// The search settings file: any file content loads without harm, and what was loaded survives
// a save and a second load unchanged.

#include "FuzzHarness.h"
#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"

#include <QCoreApplication>
#include <QFile>

using namespace ktrf;
using fuzz::Check;

namespace {

struct Settings {
    std::int16_t baud;
    std::int16_t format;
    std::uint8_t range;
    std::array<std::int32_t, 9> words;
    bool operator==(const Settings&) const = default;
};

Settings Current() {
    Settings s{BaudMask, FormatMask, SearchRange, {}};
    std::copy(LocalEnable.begin(), LocalEnable.begin() + 9, s.words.begin());
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_sysinf";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static platform::sim::SimPlatform sim;

    {
        QFile f(SysInfPath());
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    ResetSharedState();
    BaudMask = 111;
    FormatMask = 222;
    SearchRange = 33;
    LocalEnable.fill(4444);
    LoadSysInf();
    const Settings loaded = Current();
    Check(LocalEnable[8] == 4444); // only words 0..7 live in the file

    SaveSysInf();
    ResetSharedState();
    LoadSysInf();
    Settings again = Current();
    again.words[8] = 4444;
    Check(again == loaded);
    return 0;
}
