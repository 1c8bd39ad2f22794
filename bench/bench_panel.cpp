// ktrf-bench-panel [seconds] [model]
//
// Opens a parameter window on a simulated module behind a real pseudo-terminal, on the
// system's own timers, serial ports and (offscreen) painting, and lets it poll for the given
// time. The module lives as the simulator program's do: its temperatures head for their set
// points with some noise, its output coils follow, its cold-junction reading wanders, every
// 250 ms; so the 100 ms tick has live values to repaint. Prints the time from the open to the
// window's first tick in the ready state (module values on every control, Save, Download and
// Open enabled), how evenly the requests reach the module, and how much processor time the
// process took once the window was ready, the simulated module's own thread left out.
//
// The window is the model family's own when the program has one; otherwise a stand-in with
// the shared base and a comparable number of bound controls.

#include "BenchStats.h"
#include "LiveModule.h"
#include "PtyModule.h"
#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/OpenPanel.h"
#include "panels/PanelWindow.h"
#include "platform/FrameStyle.h"
#include "platform/QtSetup.h"
#include "platform/Services.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

using ktrf::bench::Clock;
using ktrf::bench::CpuSeconds;
using ktrf::bench::Ms;
using ktrf::bench::Percentile;
constexpr int kBenchCom = 202;
constexpr double kIntervalMs = 400.0;
constexpr std::chrono::milliseconds kLifeStep{250}; // as the simulator program's

// A stand-in window: the shared controls, 60 number boxes on D20..D79 (every other one a
// live value) and 16 check boxes on M64..M79 (half of them live).
struct StandInDesign {
    std::deque<std::string> tags;
    std::vector<ktrf::DesignRow> rows;
    ktrf::PanelDesign design;

    StandInDesign() {
        using namespace ktrf;
        rows.push_back({.kind = Kind::Frame,
                        .array = "Frame10",
                        .twips = {120, 6600, 9000, 400},
                        .flags = kHidden | kNoBorder});
        rows.push_back({.kind = Kind::Progress,
                        .array = "ProgressBar1",
                        .in = "Frame10",
                        .twips = {0, 0, 9000, 300}});
        for (int k = 0; k < 3; ++k) {
            rows.push_back({.kind = Kind::Button,
                            .array = "CommandSaveDown",
                            .index = k,
                            .twips = {120 + 1300 * k, 6000, 1200, 400},
                            .caption = {u"按钮", u"Button"}});
        }
        for (int k = 0; k < 4; ++k) {
            rows.push_back({.kind = Kind::Button,
                            .array = "CommandAT",
                            .index = k,
                            .twips = {4200 + 1000 * k, 6000, 900, 400},
                            .caption = {u"AT"}});
        }
        rows.push_back({.kind = Kind::Button,
                        .array = "CommandExit",
                        .twips = {8400, 6600, 900, 400},
                        .caption = {u"返回", u"return"}});
        auto box = [this](int index, int reg, bool live, int left, int top) {
            tags.push_back("[D]" + std::to_string(reg) + (live ? ";[OR];" : ";[Max]1000;[Min]0;"));
            rows.push_back({.kind = Kind::TextBox,
                            .array = "TextDReg",
                            .index = index,
                            .twips = {left, top, 800, 300},
                            .tag = tags.back(),
                            .flags = static_cast<std::uint16_t>(live ? kReadOnlyLook : 0)});
        };
        box(0, 95, false, 120, 120);
        box(48, 98, false, 1000, 120);
        for (int k = 0; k < 2; ++k) {
            tags.push_back("[D]" + std::to_string(k == 0 ? 96 : 99) + ";");
            rows.push_back({.kind = Kind::List,
                            .array = "ComboxD",
                            .index = k + 1,
                            .twips = {2000 + 1400 * k, 120, 1300, 300},
                            .tag = tags.back(),
                            .items = k == 0 ? u"1200\n2400\n4800\n9600\n19200\n38400\n57600\n115200"
                                            : u"n,8,1\nn,8,2\no,8,1\ne,8,1"});
        }
        for (int k = 0; k < 60; ++k) {
            box(k + 1, 20 + k, k % 2 == 1, 120 + 900 * (k % 10), 600 + 400 * (k / 10));
        }
        for (int k = 0; k < 16; ++k) {
            tags.push_back("[M]" + std::to_string(64 + k) + (k % 2 == 1 ? ";[OR];" : ";"));
            rows.push_back({.kind = Kind::CheckBox,
                            .array = "CheckMReg",
                            .index = k,
                            .twips = {120 + 1100 * (k % 8), 3200 + 400 * (k / 8), 1000, 300},
                            .tag = tags.back(),
                            .caption = {u"开关", u"Switch"}});
        }
        design = {
            .name = "StandIn", .client = {0, 0, 9400, 7200}, .caption = {u"面板"}, .rows = rows};
    }
};

class StandInWindow final : public ktrf::PanelWindow {
public:
    explicit StandInWindow(const ktrf::PanelDesign& design) : PanelWindow(design, 4) {}

protected:
    void LoadOwn() override {}
    void KwSetCHsel_Click(int) override {}
};

} // namespace

int main(int argc, char** argv) {
    ktrf::bench::PreferOffscreen();
    const double seconds = ktrf::bench::SecondsArgument(argc, argv, 30.0);
    const QString model = QString::fromLatin1(argc > 2 ? argv[2] : "V3165T");
    const auto* known = ktrf::testsupport::FindModel(model);
    if (!(seconds > 0) || known == nullptr || !ktrf::SetRegRange(model)) {
        std::fprintf(stderr, "usage: %s [seconds] [model with a panel, e.g. V3165T]\n", argv[0]);
        return 2;
    }
    ktrf::platform::PrepareQtForRun();
    QApplication app(argc, argv);
    ktrf::platform::UseFrameStyle(); // painted as the programs paint

    const ktrf::bench::RawPty pty;
    if (!pty.ok()) {
        std::perror("openpty");
        return 1;
    }

    using namespace ktrf;
    platform::installSystemServices();
    platform::Services s = platform::services();
    bench::PtyPorts ports(QString::fromLatin1(pty.name()), kBenchCom);
    bench::PrintedBoxes boxes;
    s.ports = &ports;
    s.messageBoxes = &boxes;
    platform::installServices(s);

    simtool::ModuleSetup setup;
    setup.modelCode = known->code;
    setup.modelName = model;
    setup.line.baud = 19200;
    simtool::LiveModule live(setup, 1);
    // The module's thread runs in this process; its processor time, taken at each step of its
    // life, is kept out of the window's.
    std::atomic<double> moduleCpu{0.0};
    std::atomic<int> lifeSteps{0};
    bench::PtyModule module(
        pty.master(), live.core,
        [&] {
            live.advance(kLifeStep);
            ++lifeSteps;
            moduleCpu = CpuSeconds(RUSAGE_THREAD);
        },
        kLifeStep);

    // What the search window does before it opens a panel on row 0.
    SelModule = 0;
    ModuleName[0] = model;
    ModuleAddr[0] = QStringLiteral("1");
    ModuleBaud[0] = 19200;
    ModuleFormat[0] = QStringLiteral("n,8,1");
    ComName = ports.names().first();
    InitMonitorFlags();

    const PanelFactory make = PanelFactoryOf(PanelFamilyOf(model));
    StandInDesign standIn;
    const bool own = make != nullptr;

    const double cpu0 = CpuSeconds();
    const auto opened = Clock::now();
    QPointer<PanelWindow> window = own ? make() : new StandInWindow(standIn.design);
    if (ShowPanel(window) == nullptr) {
        std::fprintf(stderr, "the panel did not start\n");
        return 1;
    }

    // The first tick in the ready state: the window is looked at between its ticks.
    Clock::time_point ready{};
    double cpuAtReady = 0.0;
    double moduleCpuAtReady = 0.0;
    std::int16_t tempAtReady = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* download = window ? window->Get<QPushButton>("CommandSaveDown", 1) : nullptr;
        if (window && !window->filling() && download != nullptr && download->isEnabled()) {
            ready = Clock::now();
            cpuAtReady = CpuSeconds();
            moduleCpuAtReady = moduleCpu;
            tempAtReady = DReg[simtool::LiveModule::kTempReg];
            watch.stop();
        }
    });
    watch.start();

    // exit, not quit: quit would close the window first.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [] { QCoreApplication::exit(0); });
    app.exec();
    const auto end = Clock::now();
    const double cpuEnd = CpuSeconds();
    const double moduleCpuEnd = moduleCpu;
    const std::int16_t tempAtEnd = DReg[simtool::LiveModule::kTempReg];
    const bool closedEarly = !window || window->closed();
    if (window) {
        window->CommandExit_Click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto requests = module.Requests();
    std::vector<double> absErrors;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        absErrors.push_back(std::abs(Ms(requests[i] - requests[i - 1]) - kIntervalMs));
    }

    std::printf("%s window (%s) for %.1f s over %s, painted on the %s platform\n",
                qPrintable(model), own ? "its own" : "stand-in with the shared base",
                Ms(end - opened) / 1000, pty.name(), qPrintable(QGuiApplication::platformName()));
    std::printf("requests            %zu, module replies %d, read cycles %d\n", requests.size(),
                module.replies.load(), ReadCycles);
    if (ready == Clock::time_point{}) {
        std::printf("ready               never%s\n", closedEarly ? " (the window closed)" : "");
        return 1;
    }
    const double steady = Ms(end - ready) / 1000;
    std::printf("open -> ready       %.0f ms (first tick with every control from the module, "
                "buttons enabled; 5 ms resolution)\n",
                Ms(ready - opened));
    std::printf("request spacing     |error| p50 %.3f, p99 %.3f, max %.3f ms over %zu spacings "
                "(as the module takes them)\n",
                Percentile(absErrors, 0.5), Percentile(absErrors, 0.99),
                absErrors.empty() ? 0.0 : *std::max_element(absErrors.begin(), absErrors.end()),
                absErrors.size());
    const double windowCpu = (cpuEnd - cpuAtReady) - (moduleCpuEnd - moduleCpuAtReady);
    std::printf("module life         %d steps of %lld ms; channel 1 read %d at ready, %d at the "
                "end\n",
                lifeSteps.load(), static_cast<long long>(kLifeStep.count()), tempAtReady,
                tempAtEnd);
    std::printf("cpu once ready      %.3f s over %.1f s = %.2f%% of one core (the simulated "
                "module's thread, %.3f s, left out)\n",
                windowCpu, steady, 100.0 * windowCpu / steady, moduleCpuEnd - moduleCpuAtReady);
    std::printf("cpu whole run       %.3f s = %.2f%% of one core (start-up and module included)\n",
                cpuEnd - cpu0, 100.0 * (cpuEnd - cpu0) / (Ms(end - opened) / 1000));
    const bool ok = 100.0 * windowCpu / steady < 2.0 && boxes.shown == 0 && !closedEarly;
    std::printf("target (cpu < 2%% of one core once ready, no message, window open): %s\n",
                ok ? "met" : "NOT met");
    return 0;
}
