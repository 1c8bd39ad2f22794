// ktrf-bench-engine [seconds]
//
// Runs the engine window polling a simulated module over a real pseudo-terminal at the panels'
// 400 ms command interval, on the system's own timers and serial ports, and prints how many
// requests went out and were answered, how evenly the admitted ticks are spaced, and how much
// processor time the process took.

#include "ModbusSlaveCore.h"
#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "platform/MessageBox.h"
#include "platform/PortQuery.h"
#include "platform/SerialControl.h"
#include "platform/Services.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBenchCom = 201;
constexpr double kIntervalMs = 400.0;

// The simulated module on the master side of the pseudo-terminal, in its own thread.
class PtyModule {
public:
    explicit PtyModule(int fd) : fd_(fd), core_(0x2202, 1) {
        for (int k = 2; k < 95; ++k) {
            core_.setReg(k, static_cast<std::int16_t>(k * 17));
        }
        thread_ = std::thread([this] { run(); });
    }
    ~PtyModule() {
        stop_ = true;
        thread_.join();
    }
    PtyModule(const PtyModule&) = delete;
    PtyModule& operator=(const PtyModule&) = delete;

    std::atomic<int> replies{0};

private:
    // Length of the request in `b` once its function code says so; 0 while unknown.
    static int expectedLength(const QByteArray& b) {
        if (b.size() < 2) {
            return 0;
        }
        switch (static_cast<std::uint8_t>(b.at(1))) {
        case 0x01:
        case 0x03:
        case 0x05:
        case 0x06:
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
            // Block long while idle (the stop flag is looked at on each wake); a half-received
            // frame is dropped after a short pause.
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, buffer.isEmpty() ? 250 : 20);
            if (ready <= 0) {
                buffer.clear(); // a pause ends whatever was half received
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
                if (const auto reply = core_.answer(frame)) {
                    if (core_.responseDelayMs() > 0) {
                        std::this_thread::sleep_for(
                            std::chrono::milliseconds(core_.responseDelayMs()));
                    }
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
};

// The pseudo-terminal as the machine's only serial port.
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

// Serial devices whose every block out is time-stamped: each one is an admitted tick.
class StampedDevices final : public ktrf::platform::SerialDeviceFactory {
public:
    explicit StampedDevices(ktrf::platform::SerialDeviceFactory& inner) : inner_(inner) {}
    std::vector<Clock::time_point> sends;

    std::unique_ptr<ktrf::platform::SerialDevice> createDevice() override {
        return std::make_unique<Device>(inner_.createDevice(), sends);
    }

private:
    class Device final : public ktrf::platform::SerialDevice {
    public:
        Device(std::unique_ptr<SerialDevice> inner, std::vector<Clock::time_point>& sends)
            : inner_(std::move(inner)), sends_(sends) {
            inner_->onBytesArrived = [this] {
                if (onBytesArrived) {
                    onBytesArrived();
                }
            };
        }
        bool open(int port, const ktrf::platform::LineSettings& s) override {
            return inner_->open(port, s);
        }
        void close() override { inner_->close(); }
        bool isOpen() const override { return inner_->isOpen(); }
        bool applySettings(const ktrf::platform::LineSettings& s) override {
            return inner_->applySettings(s);
        }
        void setDtr(bool on) override { inner_->setDtr(on); }
        void setRts(bool on) override { inner_->setRts(on); }
        void write(const QByteArray& bytes) override {
            sends_.push_back(Clock::now());
            inner_->write(bytes);
        }
        QByteArray readAll() override { return inner_->readAll(); }
        int bytesAvailable() const override { return inner_->bytesAvailable(); }
        int bytesToWrite() const override { return inner_->bytesToWrite(); }
        void clearInput() override { inner_->clearInput(); }
        void clearOutput() override { inner_->clearOutput(); }

    private:
        std::unique_ptr<SerialDevice> inner_;
        std::vector<Clock::time_point>& sends_;
    };

    ktrf::platform::SerialDeviceFactory& inner_;
};

class PrintedBoxes final : public ktrf::platform::MessageBoxes {
public:
    void show(const ktrf::platform::MsgBoxRequest& r) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        ++shown;
    }
    int shown = 0;
};

double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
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
    StampedDevices devices(*s.serial);
    PrintedBoxes boxes;
    s.ports = &ports;
    s.serial = &devices;
    s.messageBoxes = &boxes;
    platform::installServices(s);

    PtyModule module(master);

    // A V3238 panel's range and polling flags, as the search window sets them.
    SetRegRange(QStringLiteral("V3238T"));
    InitMonitorFlags();

    int answered = 0;
    auto engine = std::make_unique<TxComm>();
    auto handler = engine->MSCommZ.onComm;
    engine->MSCommZ.onComm = [&] {
        const auto before = CommState;
        handler();
        if (before == 4 && CommState == 2) {
            ++answered;
        }
    };

    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    const double main0 = cpuSeconds(RUSAGE_THREAD);
    const auto wall0 = Clock::now();
    QString comName = ports.names().first();
    QString settings = QStringLiteral("19200,n,8,1");
    QString interval = QStringLiteral("400");
    QString address = QStringLiteral("1");
    if (!engine->StartComm(comName, settings, interval, address)) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QCoreApplication::quit);
    app.exec();
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
    const double mainCpu = cpuSeconds(RUSAGE_THREAD) - main0;
    engine->StopComm();
    engine.reset();

    std::vector<double> errors;
    std::vector<double> absErrors;
    for (std::size_t i = 1; i < devices.sends.size(); ++i) {
        const double gap =
            std::chrono::duration<double, std::milli>(devices.sends[i] - devices.sends[i - 1])
                .count();
        errors.push_back(gap - kIntervalMs);
        if (qEnvironmentVariableIsSet("KTRF_BENCH_TRACE")) {
            std::printf("%.3f\n", gap - kIntervalMs);
        }
        absErrors.push_back(std::abs(gap - kIntervalMs));
    }

    std::printf("ran %.1f s at a %.0f ms command interval over %s\n", wall, kIntervalMs, name);
    std::printf("requests sent       %zu\n", devices.sends.size());
    std::printf("requests answered   %d (module replies %d)\n", answered, module.replies.load());
    std::printf("read cycles         %d\n", ReadCycles);
    std::printf("tick spacing error  median %+.3f ms, p99 |error| %.3f ms, max |error| %.3f ms\n",
                percentile(errors, 0.5), percentile(absErrors, 0.99),
                absErrors.empty() ? 0.0 : *std::max_element(absErrors.begin(), absErrors.end()));
    std::printf("                    |error| p50 %.3f, p90 %.3f ms over %zu spacings\n",
                percentile(absErrors, 0.5), percentile(absErrors, 0.9), absErrors.size());
    std::printf("cpu                 %.3f s = %.3f%% of one core (engine thread %.3f%%)\n", cpu,
                100.0 * cpu / wall, 100.0 * mainCpu / wall);
    const bool ok = !absErrors.empty() && percentile(absErrors, 0.99) <= 2.0 &&
                    100.0 * cpu / wall < 1.0 && boxes.shown == 0;
    std::printf("targets (p99 <= 2 ms, cpu < 1%%): %s\n", ok ? "met" : "NOT met");
    ::close(master);
    ::close(slave);
    return 0;
}
