// ktrf-bench-panel [seconds] [model]
//
// Opens a parameter window on a simulated module behind a real pseudo-terminal, on the
// system's own timers, serial ports and (offscreen) painting, and lets it poll for the given
// time. Prints the time from the open to the window's first tick in the ready state (module
// values on every control, Save, Download and Open enabled), how evenly the requests reach
// the module, and how much processor time the process took once the window was ready, with
// the 100 ms tick repainting the live controls.
//
// The window is the model family's own when the program has one; otherwise a stand-in with
// the shared base and a comparable number of bound controls.

#include "ModbusSlaveCore.h"
#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/OpenPanel.h"
#include "panels/PanelWindow.h"
#include "platform/MessageBox.h"
#include "platform/PortQuery.h"
#include "platform/Services.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBenchCom = 202;
constexpr double kIntervalMs = 400.0;

// The simulated module on the master side of the pseudo-terminal, in its own thread; it
// stamps every complete request it takes.
class PtyModule {
public:
    PtyModule(int fd, std::uint16_t modelCode) : fd_(fd), core_(modelCode, 1) {
        for (int k = 2; k < 95; ++k) {
            core_.setReg(k, static_cast<std::int16_t>(k * 3));
        }
        thread_ = std::thread([this] { run(); });
    }
    ~PtyModule() {
        stop_ = true;
        thread_.join();
    }
    PtyModule(const PtyModule&) = delete;
    PtyModule& operator=(const PtyModule&) = delete;

    std::vector<Clock::time_point> Requests() {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    std::atomic<int> replies{0};

private:
    static int expectedLength(const QByteArray& b) {
        if (b.size() < 2) {
            return 0;
        }
        switch (static_cast<std::uint8_t>(b.at(1))) {
        case 0x01:
        case 0x03:
        case 0x05:
            return 8;
        case 0x0F:
        case 0x10:
            return b.size() < 7 ? 0 : 9 + static_cast<std::uint8_t>(b.at(6));
        default:
            return -1;
        }
    }

    void run() {
        QByteArray buffer;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, buffer.isEmpty() ? 250 : 20);
            if (ready <= 0) {
                buffer.clear();
                continue;
            }
            char chunk[512];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) {
                continue;
            }
            buffer.append(chunk, static_cast<qsizetype>(n));
            for (;;) {
                const int want = expectedLength(buffer);
                if (want < 0) {
                    buffer.clear();
                }
                if (want <= 0 || buffer.size() < want) {
                    break;
                }
                const QByteArray frame = buffer.left(want);
                buffer.remove(0, want);
                {
                    const std::lock_guard lock(mutex_);
                    requests_.push_back(Clock::now());
                }
                if (const auto reply = core_.answer(frame)) {
                    (void)!::write(fd_, reply->constData(), static_cast<size_t>(reply->size()));
                    ++replies;
                }
                core_.applyPendingChange();
            }
        }
    }

    int fd_;
    ktrf::testsupport::ModbusSlaveCore core_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Clock::time_point> requests_;
};

class BenchPorts final : public ktrf::platform::PortQuery {
public:
    explicit BenchPorts(QString path) : path_(std::move(path)) {}
    QStringList names() override {
        return {QStringLiteral("Bench pseudo-terminal (COM%1)").arg(kBenchCom)};
    }
    QString devicePath(int comNumber) override {
        return comNumber == kBenchCom ? path_ : QString();
    }

private:
    QString path_;
};

class PrintedBoxes final : public ktrf::platform::MessageBoxes {
public:
    void show(const ktrf::platform::MsgBoxRequest& r) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        ++shown;
    }
    int shown = 0;
};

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

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return s(u.ru_utime) + s(u.ru_stime);
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const QString model = QString::fromLatin1(argc > 2 ? argv[2] : "V3165T");
    const auto* known = ktrf::testsupport::FindModel(model);
    if (!(seconds > 0) || known == nullptr || !ktrf::SetRegRange(model)) {
        std::fprintf(stderr, "usage: %s [seconds] [model with a panel, e.g. V3165T]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);

    int master = -1;
    int slave = -1;
    char name[128] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);

    using namespace ktrf;
    platform::installSystemServices();
    platform::Services s = platform::services();
    BenchPorts ports(QString::fromLatin1(name));
    PrintedBoxes boxes;
    s.ports = &ports;
    s.messageBoxes = &boxes;
    platform::installServices(s);

    PtyModule module(master, known->code);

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

    const double cpu0 = cpuSeconds();
    const auto opened = Clock::now();
    QPointer<PanelWindow> window = own ? make() : new StandInWindow(standIn.design);
    if (ShowPanel(window) == nullptr) {
        std::fprintf(stderr, "the panel did not start\n");
        return 1;
    }

    // The first tick in the ready state: the window is looked at between its ticks.
    Clock::time_point ready{};
    double cpuAtReady = 0.0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* download = window ? window->Get<QPushButton>("CommandSaveDown", 1) : nullptr;
        if (window && !window->filling() && download != nullptr && download->isEnabled()) {
            ready = Clock::now();
            cpuAtReady = cpuSeconds();
            watch.stop();
        }
    });
    watch.start();

    // exit, not quit: quit would close the window first.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [] { QCoreApplication::exit(0); });
    app.exec();
    const auto end = Clock::now();
    const double cpuEnd = cpuSeconds();
    const bool closedEarly = !window || window->closed();
    if (window) {
        window->CommandExit_Click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto requests = module.Requests();
    std::vector<double> absErrors;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        absErrors.push_back(std::abs(ms(requests[i] - requests[i - 1]) - kIntervalMs));
    }

    std::printf("%s window (%s) for %.1f s over %s\n", qPrintable(model),
                own ? "its own" : "stand-in with the shared base", ms(end - opened) / 1000, name);
    std::printf("requests            %zu, module replies %d, read cycles %d\n", requests.size(),
                module.replies.load(), ReadCycles);
    if (ready == Clock::time_point{}) {
        std::printf("ready               never%s\n", closedEarly ? " (the window closed)" : "");
        return 1;
    }
    const double steady = ms(end - ready) / 1000;
    std::printf("open -> ready       %.0f ms (first tick with every control from the module, "
                "buttons enabled; 5 ms resolution)\n",
                ms(ready - opened));
    std::printf("request spacing     |error| p50 %.3f, p99 %.3f, max %.3f ms over %zu spacings "
                "(as the module takes them)\n",
                percentile(absErrors, 0.5), percentile(absErrors, 0.99),
                absErrors.empty() ? 0.0 : *std::max_element(absErrors.begin(), absErrors.end()),
                absErrors.size());
    std::printf("cpu once ready      %.3f s over %.1f s = %.2f%% of one core\n",
                cpuEnd - cpuAtReady, steady, 100.0 * (cpuEnd - cpuAtReady) / steady);
    std::printf("cpu whole run       %.3f s = %.2f%% of one core (start-up included)\n",
                cpuEnd - cpu0, 100.0 * (cpuEnd - cpu0) / (ms(end - opened) / 1000));
    const bool ok =
        100.0 * (cpuEnd - cpuAtReady) / steady < 2.0 && boxes.shown == 0 && !closedEarly;
    std::printf("target (cpu < 2%% of one core once ready, no message, window open): %s\n",
                ok ? "met" : "NOT met");
    ::close(master);
    ::close(slave);
    return 0;
}
