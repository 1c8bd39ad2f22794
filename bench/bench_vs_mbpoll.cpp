// ktrf-bench-vs-mbpoll [seconds] [--panel [model]]
//
// The engine side by side with mbpoll (libmodbus's command-line master) in one run: each polls
// a simulated module of its own over a pseudo-terminal of its own, the same block at the same
// command interval and the same scheduling priority. Both are timed at the module (when each
// complete request arrives there), and the processor time of each is read from the scheduler's
// own account (nanoseconds, not clock ticks) over the same stretch of the run, after a warm-up.
//
// Without --panel the engine polls registers 0..31 every 400 ms and one mbpoll does the same.
// With --panel a whole parameter window (default V3238T) polls its module, whose values move
// with every request, and the whole process is counted (the simulated modules' threads
// excepted); on the other side one mbpoll per request of the window's cycle reads that block
// at the cycle's period, so that mbpoll asks for the same registers and coils as often. Beside
// them runs the floor under a window's own 100 ms refresh: a process of this program's make
// with a 100 ms window timer that does nothing, and its processor time is printed too.
//
// Prints the processor time of each and their ratio, and the same per request cycle: each
// module reads its poller's processor time halfway between two of its requests, when the poller
// waits, and the median of those cycles is compared too. On a virtual machine the host's own
// stalls are charged to whichever task ran then, a few ms at a time, and a handful of them in
// a run decides the ratio of the totals; the median cycle is what a request costs.
// Also each one's request spacing: the mean period, and the deviation of each spacing from its
// own median (for several mbpoll, each module's from its own). Skips with a message (and success)
// when mbpoll is not installed. KTRF_BENCH_TRACE=1 also prints every spacing and, for the engine,
// the lateness the command-interval gate saw at each admitted tick.

#include "BenchStats.h"
#include "ModbusSlaveCore.h"
#include "PtyModule.h"
#include "common/SharedState.h"
#include "engine/CommandTimer.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/OpenPanel.h"
#include "panels/PanelWindow.h"
#include "platform/FrameStyle.h"
#include "platform/QtSetup.h"
#include "platform/Services.h"
#include "platform/WindowTimer.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using ktrf::bench::Clock;
using ktrf::bench::Ms;
using ktrf::bench::Percentile;
constexpr int kBenchCom = 203;
constexpr int kIntervalMs = 400;
constexpr double kWarmUpS = 3.0;
// A window is measured as it is left polling: past the first fill, and with the text cursor
// calm (it stops blinking 10 s after the last key).
constexpr double kPanelWarmUpS = 12.0;

// Processor time of one task (thread) in ns, from the scheduler's account.
std::uint64_t TaskNs(const QString& schedstat) {
    FILE* f = std::fopen(qPrintable(schedstat), "r");
    if (f == nullptr) {
        return 0;
    }
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) != 1) {
        ns = 0;
    }
    std::fclose(f);
    return ns;
}

std::set<int> OwnTasks() {
    std::set<int> tids;
    for (const QString& name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int tid = name.toInt(&ok);
        if (ok) {
            tids.insert(tid);
        }
    }
    return tids;
}

// This process's processor time, leaving out the given tasks.
std::uint64_t ProcessNsWithout(const std::set<int>& left) {
    std::uint64_t ns = 0;
    for (const int tid : OwnTasks()) {
        if (left.count(tid) == 0) {
            ns += TaskNs(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        }
    }
    return ns;
}

// A module on the master side of a pseudo-terminal, in its own thread: it stamps every
// complete request as it arrives and answers it. A moving module changes its values after
// every answer, as a working module's measurements do.
class BenchModule {
public:
    BenchModule(std::uint16_t modelCode, bool moving) : core_(modelCode, 1), moving_(moving) {
        for (int k = 2; k < 95; ++k) {
            core_.setReg(k, static_cast<std::int16_t>(k * 3));
        }
        thread_ = std::thread([this] { run(); });
    }
    ~BenchModule() {
        stop_ = true;
        thread_.join();
    }
    BenchModule(const BenchModule&) = delete;
    BenchModule& operator=(const BenchModule&) = delete;

    bool ok() const { return pty_.ok(); }
    QString device() const { return QString::fromLatin1(pty_.name()); }
    int tid() const { return tid_; }
    std::vector<Clock::time_point> Requests() {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    // From now on, halfway between one request and the next (when the poller waits), the
    // poller's processor time is read with the given function and kept.
    void SampleCpuWith(std::function<std::uint64_t()> read) {
        const std::lock_guard lock(mutex_);
        readCpu_ = std::move(read);
    }
    std::vector<std::uint64_t> CpuSamples() {
        const std::lock_guard lock(mutex_);
        return cpuSamples_;
    }

private:
    void run() {
        tid_ = static_cast<int>(::gettid());
        QByteArray buffer;
        int moves = 0;
        std::optional<Clock::time_point> sampleAt;
        while (!stop_) {
            pollfd p{pty_.master(), POLLIN, 0};
            int wait = buffer.isEmpty() ? 250 : 20;
            if (sampleAt) {
                wait = std::clamp(static_cast<int>(Ms(*sampleAt - Clock::now())) + 1, 0, wait);
            }
            const int ready = ::poll(&p, 1, wait);
            if (sampleAt && Clock::now() >= *sampleAt) {
                sampleAt.reset();
                const std::lock_guard lock(mutex_);
                if (readCpu_) {
                    cpuSamples_.push_back(readCpu_());
                }
            }
            if (ready <= 0) {
                buffer.clear();
                continue;
            }
            char chunk[512];
            const ssize_t n = ::read(pty_.master(), chunk, sizeof chunk);
            if (n <= 0) {
                continue;
            }
            buffer.append(chunk, static_cast<qsizetype>(n));
            // Every request polled here is a read of eight bytes.
            while (buffer.size() >= 8) {
                const QByteArray frame = buffer.left(8);
                buffer.remove(0, 8);
                {
                    const std::lock_guard lock(mutex_);
                    requests_.push_back(Clock::now());
                    sampleAt = requests_.back() + std::chrono::milliseconds(kIntervalMs / 2);
                }
                if (const auto reply = core_.answer(frame)) {
                    (void)!::write(pty_.master(), reply->constData(),
                                   static_cast<size_t>(reply->size()));
                }
                if (moving_) {
                    // Where ktrf-sim's modules keep their live values: the channels'
                    // temperatures from register 2, the cold junction (10 on a V3238), and the
                    // output and alarm coils.
                    ++moves;
                    for (int k = 2; k <= 10; ++k) {
                        core_.setReg(k, static_cast<std::int16_t>(200 + k + moves % 9));
                    }
                    for (int k = 0; k < 24; ++k) {
                        core_.setCoil(k, ((moves + k) & 2) != 0);
                    }
                }
            }
        }
    }

    ktrf::bench::RawPty pty_;
    ktrf::testsupport::ModbusSlaveCore core_;
    bool moving_;
    std::atomic<int> tid_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Clock::time_point> requests_;
    std::function<std::uint64_t()> readCpu_;
    std::vector<std::uint64_t> cpuSamples_;
    std::thread thread_;
};

// One mbpoll process, started at the given nice value with its output discarded.
class Mbpoll {
public:
    Mbpoll(const QString& program, const QStringList& args, int nice) {
        std::vector<std::string> owned{program.toStdString()};
        for (const QString& a : args) {
            owned.push_back(a.toStdString());
        }
        std::vector<char*> argv;
        for (auto& a : owned) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            (void)setpriority(PRIO_PROCESS, 0, nice);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Mbpoll() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    Mbpoll(const Mbpoll&) = delete;
    Mbpoll& operator=(const Mbpoll&) = delete;

    std::uint64_t CpuNs() const { return TaskNs(QStringLiteral("/proc/%1/schedstat").arg(pid_)); }
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

struct Spacing {
    std::size_t requests = 0;
    double meanMs = 0;
    double medianMs = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

// Request spacing at the modules between two instants: each module's requests are spaced
// against that module's own median spacing, and the deviations of all modules pooled (mbpoll
// for a panel polls several modules, each at the panel's cycle).
Spacing SpacingOf(const std::vector<std::vector<Clock::time_point>>& streams,
                  Clock::time_point from, Clock::time_point to) {
    Spacing s;
    std::vector<double> dev;
    double periods = 0;
    double medians = 0;
    int counted = 0;
    for (const auto& stamps : streams) {
        std::vector<Clock::time_point> in;
        for (const auto t : stamps) {
            if (t >= from && t < to) {
                in.push_back(t);
            }
        }
        s.requests += in.size();
        if (in.size() < 3) {
            continue;
        }
        std::vector<double> gaps;
        for (std::size_t i = 1; i < in.size(); ++i) {
            gaps.push_back(Ms(in[i] - in[i - 1]));
        }
        const double median = Percentile(gaps, 0.5);
        if (qEnvironmentVariableIsSet("KTRF_BENCH_TRACE")) {
            for (const double g : gaps) {
                std::printf("%.3f ", g - median);
            }
            std::printf("\n");
        }
        for (const double g : gaps) {
            dev.push_back(std::abs(g - median));
        }
        periods += Ms(in.back() - in.front()) / static_cast<double>(gaps.size());
        medians += median;
        ++counted;
    }
    if (dev.empty()) {
        return s;
    }
    s.meanMs = periods / counted;
    s.medianMs = medians / counted;
    s.p50 = Percentile(dev, 0.5);
    s.p99 = Percentile(dev, 0.99);
    s.max = *std::max_element(dev.begin(), dev.end());
    return s;
}

void PrintSide(const char* who, double cpuS, double wallS, const Spacing& s) {
    std::printf("%-8s cpu %.4f s = %.4f%% of one core, %zu requests (%.1f us each); period mean "
                "%.3f ms, median %.3f ms; |spacing - median| p50 %.3f, p99 %.3f, max %.3f ms\n",
                who, cpuS, 100.0 * cpuS / wallS, s.requests,
                s.requests > 0 ? 1e6 * cpuS / static_cast<double>(s.requests) : 0.0, s.meanMs,
                s.medianMs, s.p50, s.p99, s.max);
}

// Processor time of each request cycle, from readings taken once a cycle.
std::vector<double> CycleCostsUs(const std::vector<std::uint64_t>& samples) {
    std::vector<double> costs;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        costs.push_back(static_cast<double>(samples[i] - samples[i - 1]) / 1e3);
    }
    return costs;
}

void PrintCycles(const char* who, const std::vector<double>& us) {
    const auto over = std::count_if(us.begin(), us.end(), [](double c) { return c > 1000; });
    std::printf("%-8s p10 %.0f, p50 %.0f, p90 %.0f, max %.0f; %zu cycles, %td over 1 ms\n", who,
                Percentile(us, 0.1), Percentile(us, 0.5), Percentile(us, 0.9), Percentile(us, 1.0),
                us.size(), over);
}

} // namespace

// The floor under a window's own refresh: a Qt process of this program's make (its event loop,
// its timers) that does nothing but let a 100 ms window timer tick, until it is ended.
int BareTick(int argc, char** argv) {
    ktrf::platform::PrepareQtForRun();
    QApplication app(argc, argv);
    ktrf::platform::UseFrameStyle(); // painted as the programs paint
    ktrf::platform::installSystemServices();
    ktrf::platform::WindowTimer tick([] {});
    tick.setInterval(100);
    tick.setEnabled(true);
    return QApplication::exec();
}

int main(int argc, char** argv) {
    ktrf::bench::PreferOffscreen();
    if (argc == 2 && std::string_view(argv[1]) == "--bare-tick") {
        return BareTick(argc, argv);
    }
    double seconds = 30.0;
    bool panel = false;
    QString model = QStringLiteral("V3238T");
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--panel")) {
            panel = true;
            if (i + 1 < argc && argv[i + 1][0] != '-' &&
                QString::fromLatin1(argv[i + 1]).toDouble() == 0) {
                model = QString::fromLatin1(argv[++i]);
            }
        } else {
            seconds = a.toDouble();
        }
    }
    const auto* known = ktrf::testsupport::FindModel(model);
    const double warmUp = panel ? kPanelWarmUpS : kWarmUpS;
    if (!(seconds > warmUp + 2) || known == nullptr || !ktrf::SetRegRange(model)) {
        std::fprintf(stderr, "usage: %s [seconds > %.0f] [--panel [model]]\n", argv[0], warmUp + 2);
        return 2;
    }
    const QString mbpoll = QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
    if (mbpoll.isEmpty()) {
        std::printf("mbpoll is not installed (Debian package mbpoll): skipped\n");
        return 0;
    }
    ktrf::platform::PrepareQtForRun();
    QApplication app(argc, argv);

    using namespace ktrf;
    const std::set<int> before = OwnTasks();
    BenchModule ours(known->code, panel);
    // One mbpoll per request of our cycle: registers in blocks of 32, then all coils at once.
    struct Block {
        int type; // mbpoll's data type: 4 holding registers, 0 coils
        int start;
        int count;
    };
    std::vector<Block> blocks;
    if (panel) {
        for (int r = 0; r <= DRegEnd; r += 32) {
            blocks.push_back({4, r, std::min(32, DRegEnd + 1 - r)});
        }
        blocks.push_back({0, 0, MRegEnd + 1});
    } else {
        blocks.push_back({4, 0, 32});
    }
    std::vector<std::unique_ptr<BenchModule>> theirs;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        theirs.push_back(std::make_unique<BenchModule>(known->code, panel));
    }
    if (!ours.ok() || !theirs.back()->ok()) {
        std::perror("openpty");
        return 1;
    }
    while (ours.tid() == 0 || theirs.back()->tid() == 0) {
        std::this_thread::yield();
    }
    // Every thread that started with the modules is theirs, not the program's.
    std::set<int> moduleTasks;
    for (const int tid : OwnTasks()) {
        if (before.count(tid) == 0) {
            moduleTasks.insert(tid);
        }
    }

    platform::installSystemServices();
    platform::Services s = platform::services();
    bench::PtyPorts ports(ours.device(), kBenchCom);
    bench::PrintedBoxes boxes;
    s.ports = &ports;
    s.messageBoxes = &boxes;
    platform::installServices(s);
    platform::CalmTextCursorWhenIdle();

    QString comName = ports.names().first();
    std::unique_ptr<TxComm> engine;
    QPointer<PanelWindow> window;
    if (panel) {
        SelModule = 0;
        ModuleName[0] = model;
        ModuleAddr[0] = QStringLiteral("1");
        ModuleBaud[0] = 19200;
        ModuleFormat[0] = QStringLiteral("n,8,1");
        ComName = comName;
        InitMonitorFlags();
        const PanelFactory make = PanelFactoryOf(PanelFamilyOf(model));
        if (make == nullptr || ShowPanel(window = make()) == nullptr) {
            std::fprintf(stderr, "the panel did not start\n");
            return 1;
        }
    } else {
        // One block: registers 0..31 and nothing else.
        DMonitor.fill(false);
        MMonitor.fill(false);
        DMonitor.setRange(0, 31, true);
        engine = std::make_unique<TxComm>();
        if (qEnvironmentVariableIsSet("KTRF_BENCH_TRACE")) {
            // The lateness of each admitted tick, in 100 ns counts, as the gate saw it.
            auto handler = engine->MSCommZ.onComm;
            engine->MSCommZ.onComm = [handler] {
                std::printf("%d ", static_cast<int>(TickCorrection));
                handler();
            };
        }
        QString settings = QStringLiteral("19200,n,8,1");
        QString interval = QString::number(kIntervalMs);
        QString address = QStringLiteral("1");
        if (!engine->StartComm(comName, settings, interval, address)) {
            std::fprintf(stderr, "the engine did not start\n");
            return 1;
        }
    }
    // The engine has raised its priority as far as it may; mbpoll gets the same.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);

    const int period = kIntervalMs * static_cast<int>(blocks.size());
    std::vector<std::unique_ptr<Mbpoll>> pollers;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        pollers.push_back(std::make_unique<Mbpoll>(mbpoll,
                                                   QStringList{"-m",
                                                               "rtu",
                                                               "-a",
                                                               "1",
                                                               "-b",
                                                               "19200",
                                                               "-d",
                                                               "8",
                                                               "-s",
                                                               "1",
                                                               "-P",
                                                               "none",
                                                               "-t",
                                                               QString::number(b.type),
                                                               "-0",
                                                               "-r",
                                                               QString::number(b.start),
                                                               "-c",
                                                               QString::number(b.count),
                                                               "-l",
                                                               QString::number(period),
                                                               theirs[k]->device()},
                                                   nice));
        // Staggered as the engine's requests are, one interval apart.
        if (k + 1 < blocks.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kIntervalMs));
        }
    }

    // Beside a window, the floor under its refresh, at the same priority.
    std::unique_ptr<Mbpoll> bare;
    if (panel) {
        bare = std::make_unique<Mbpoll>(QStringLiteral("/proc/self/exe"),
                                        QStringList{QStringLiteral("--bare-tick")}, nice);
    }

    Clock::time_point from{};
    std::uint64_t oursAt = 0;
    std::uint64_t theirsAt = 0;
    std::uint64_t bareAt = 0;
    const int mainTid = static_cast<int>(::gettid());
    const auto oursNs = [&moduleTasks, panel, mainTid] {
        return panel ? ProcessNsWithout(moduleTasks)
                     : TaskNs(QStringLiteral("/proc/self/task/%1/schedstat").arg(mainTid));
    };
    const auto theirsNs = [&] {
        std::uint64_t ns = 0;
        for (const auto& p : pollers) {
            ns += p->CpuNs();
        }
        return ns;
    };
    QTimer::singleShot(static_cast<int>(warmUp * 1000), &app, [&] {
        from = Clock::now();
        oursAt = oursNs();
        theirsAt = theirsNs();
        bareAt = bare ? bare->CpuNs() : 0;
        ours.SampleCpuWith(oursNs);
        for (std::size_t k = 0; k < pollers.size(); ++k) {
            theirs[k]->SampleCpuWith([p = pollers[k].get()] { return p->CpuNs(); });
        }
    });
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [] { QCoreApplication::exit(0); });
    app.exec();
    const auto to = Clock::now();
    const double oursCpu = static_cast<double>(oursNs() - oursAt) / 1e9;
    const double theirsCpu = static_cast<double>(theirsNs() - theirsAt) / 1e9;
    const double bareCpu = bare ? static_cast<double>(bare->CpuNs() - bareAt) / 1e9 : 0.0;
    bare.reset();
    ours.SampleCpuWith(nullptr);
    for (const auto& m : theirs) {
        m->SampleCpuWith(nullptr);
    }
    bool allRan = true;
    for (const auto& p : pollers) {
        allRan = allRan && p->running();
    }
    pollers.clear();
    const bool closedEarly = panel && (!window || window->closed());
    if (window) {
        window->CommandExit_Click();
    }
    if (engine) {
        engine->StopComm();
        engine.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    std::vector<std::vector<Clock::time_point>> theirStamps;
    for (const auto& m : theirs) {
        theirStamps.push_back(m->Requests());
    }
    const Spacing oursSpacing = SpacingOf({ours.Requests()}, from, to);
    const Spacing theirsSpacing = SpacingOf(theirStamps, from, to);
    const double wall = Ms(to - from) / 1000;

    double load[3] = {};
    (void)getloadavg(load, 3);
    if (panel) {
        std::printf("%s window (whole process, values moving) vs %zu mbpoll reading the same "
                    "blocks every %d ms\n",
                    qPrintable(model), pollers.empty() ? blocks.size() : pollers.size(), period);
    } else {
        std::printf("engine (its thread) vs mbpoll: registers 0..31 of station 1 every %d ms\n",
                    kIntervalMs);
    }
    std::printf("measured %.1f s after a %.0f s warm-up, nice %d for both, load %.2f %.2f %.2f\n",
                wall, warmUp, nice, load[0], load[1], load[2]);
    PrintSide(panel ? "panel" : "engine", oursCpu, wall, oursSpacing);
    PrintSide("mbpoll", theirsCpu, wall, theirsSpacing);
    const double perRequest =
        oursSpacing.requests > 0 && theirsSpacing.requests > 0 && theirsCpu > 0
            ? (oursCpu / static_cast<double>(oursSpacing.requests)) /
                  (theirsCpu / static_cast<double>(theirsSpacing.requests))
            : 0.0;
    const double ratio = theirsCpu > 0 ? oursCpu / theirsCpu : 0.0;
    std::printf("cpu ratio %s / mbpoll: %.2f (per request %.2f)\n", panel ? "panel" : "engine",
                ratio, perRequest);
    if (panel && theirsCpu > 0) {
        std::printf("floor: a Qt process with only a 100 ms window timer, cpu %.4f s = %.4f%% of "
                    "one core, %.2f x mbpoll's\n",
                    bareCpu, 100.0 * bareCpu / wall, bareCpu / theirsCpu);
    }
    // The host charges a stall of its own (a few ms) to whichever task was running then, and
    // a handful of such cycles in a run can decide the ratio above; the median cycle cannot be
    // moved by them.
    const std::vector<double> oursCycles = CycleCostsUs(ours.CpuSamples());
    std::vector<double> theirCycles;
    for (const auto& m : theirs) {
        const std::vector<double> c = CycleCostsUs(m->CpuSamples());
        theirCycles.insert(theirCycles.end(), c.begin(), c.end());
    }
    std::printf("processor time per request cycle (read halfway between requests), us:\n");
    PrintCycles(panel ? "panel" : "engine", oursCycles);
    PrintCycles("mbpoll", theirCycles);
    const double typical = Percentile(theirCycles, 0.5) > 0
                               ? Percentile(oursCycles, 0.5) / Percentile(theirCycles, 0.5)
                               : 0.0;
    std::printf("median cycle ratio %s / mbpoll: %.2f\n", panel ? "panel" : "engine", typical);
    // The levels accepted for the program: every wake-up costs a process on Qt's event loop
    // about twice what it costs a plain C program, and a window wakes for its own refreshes too
    // (docs/performance.md).
    const double accepted = panel ? 5.0 : 2.5;
    const bool ran = allRan && boxes.shown == 0 && !closedEarly;
    const bool ok = ran && ratio > 0 && ratio <= accepted;
    const bool typicalOk = ran && typical > 0 && typical <= accepted;
    std::printf("accepted level (%s at most %g x mbpoll, every poller ran, no message): %s over "
                "the run, %s on the median cycle\n",
                panel ? "a polling window" : "the engine", accepted, ok ? "met" : "NOT met",
                typicalOk ? "met" : "NOT met");
    return 0;
}
