// ktrf-bench-engine [seconds]
//
// Runs the engine window polling a simulated module over a real pseudo-terminal at the panels'
// 400 ms command interval, on the system's own timers and serial ports, and prints how many
// requests went out and were answered, how evenly the admitted ticks are spaced, and how much
// processor time the process took.

#include "BenchStats.h"
#include "PtyModule.h"
#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "platform/QtSetup.h"
#include "platform/SerialControl.h"
#include "platform/Services.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using ktrf::bench::Clock;
using ktrf::bench::CpuSeconds;
using ktrf::bench::Percentile;
// The pseudo-terminal is listed under this COM number, and the engine opens it by the name
// ports.names() gives.
constexpr int kBenchCom = 201;
// The engine is started with this command interval (the "400" below), and each gap between sends
// is measured against it.
constexpr double kIntervalMs = 400.0;

// Serial devices whose every block out is time-stamped: each one is an admitted tick.
class StampedDevices final : public ktrf::platform::SerialDeviceFactory {
public:
    explicit StampedDevices(ktrf::platform::SerialDeviceFactory& inner) : inner_(inner) {}
    // Every Device made here stamps into this vector, so it must outlive them all.
    std::vector<Clock::time_point> sends;

    std::unique_ptr<ktrf::platform::SerialDevice> createDevice() override {
        return std::make_unique<Device>(inner_.createDevice(), sends);
    }

private:
    class Device final : public ktrf::platform::SerialDevice {
    public:
        Device(std::unique_ptr<SerialDevice> inner, std::vector<Clock::time_point>& sends)
            : inner_(std::move(inner)), sends_(sends) {
            // The inner device's callback reads this wrapper's onBytesArrived at call time, so a
            // handler the engine installs later is still reached.
            inner_->onBytesArrived = [this] {
                if (onBytesArrived) {
                    onBytesArrived();
                }
            };
        }
        OpenResult open(int port, const ktrf::platform::LineSettings& s) override {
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
            // Stamped before the bytes go out, so the time marks the admitted tick rather than the
            // end of the write.
            sends_.push_back(Clock::now());
            inner_->write(bytes);
        }
        QByteArray readAll() override { return inner_->readAll(); }
        int bytesAvailable() const override { return inner_->bytesAvailable(); }
        int bytesToWrite() const override { return inner_->bytesToWrite(); }
        void clearInput() override { inner_->clearInput(); }
        void clearOutput() override { inner_->clearOutput(); }
        void clearBoth() override { inner_->clearBoth(); }

    private:
        std::unique_ptr<SerialDevice> inner_;
        std::vector<Clock::time_point>& sends_;
    };

    ktrf::platform::SerialDeviceFactory& inner_;
};

} // namespace

int main(int argc, char** argv) {
    ktrf::bench::PreferOffscreen();
    const double seconds = ktrf::bench::SecondsArgument(argc, argv, 20.0);
    // The negated test also rejects NaN and a non-numeric argument, which atof turns into 0.
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
        return 2;
    }
    ktrf::platform::PrepareQtForRun();
    QApplication app(argc, argv);

    const ktrf::bench::RawPty pty;
    if (!pty.ok()) {
        std::perror("openpty");
        return 1;
    }

    using namespace ktrf;
    platform::installSystemServices();
    platform::Services s = platform::services();
    bench::PtyPorts ports(QString::fromLatin1(pty.name()), kBenchCom);
    // The system serial factory stays underneath as the inner one; only the port list, the write
    // stamping and the message boxes are replaced.
    StampedDevices devices(*s.serial);
    bench::PrintedBoxes boxes;
    s.ports = &ports;
    s.serial = &devices;
    s.messageBoxes = &boxes;
    platform::installServices(s);

    // Register k of 2..94 reads 17k; for example, register 10 reads 170.
    bench::PtyModule module(pty.master(), 0x2202, 17);

    // A V3238 panel's range and polling flags, as the search window sets them.
    SetRegRange(QStringLiteral("V3238T"));
    InitMonitorFlags();

    int answered = 0;
    auto engine = std::make_unique<TxComm>();
    // The engine's own handler is kept and called inside the wrapper, so its behaviour is
    // unchanged and only the count is added.
    auto handler = engine->MSCommZ.onComm;
    engine->MSCommZ.onComm = [&] {
        const auto before = CommState;
        handler();
        // A call that finds CommState at 4 and leaves it at 2 is counted as one answered request.
        if (before == 4 && CommState == 2) {
            ++answered;
        }
    };

    // Taken just before the engine starts, so set-up is not counted; the process figure includes
    // the module's thread, the thread figure only this one.
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    const double main0 = CpuSeconds(RUSAGE_THREAD);
    const auto wall0 = Clock::now();
    QString comName = ports.names().first();
    QString settings = QStringLiteral("19200,n,8,1");
    QString interval = QStringLiteral("400");
    QString address = QStringLiteral("1");
    if (!engine->StartComm(comName, settings, interval, address)) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    // The loop runs for the requested time; for example, 20 s gives a 20000 ms single shot.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QCoreApplication::quit);
    app.exec();
    // Times are read before StopComm, so stopping is not counted.
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    const double mainCpu = CpuSeconds(RUSAGE_THREAD) - main0;
    engine->StopComm();
    engine.reset();

    std::vector<double> errors;
    std::vector<double> absErrors;
    // n sends give n-1 gaps. A 401.5 ms gap gives a +1.5 signed error and a 1.5 absolute one.
    for (std::size_t i = 1; i < devices.sends.size(); ++i) {
        const double gap = bench::Ms(devices.sends[i] - devices.sends[i - 1]);
        errors.push_back(gap - kIntervalMs);
        // Setting this variable prints each signed error, one per line, ahead of the summary.
        if (qEnvironmentVariableIsSet("KTRF_BENCH_TRACE")) {
            std::printf("%.3f\n", gap - kIntervalMs);
        }
        absErrors.push_back(std::abs(gap - kIntervalMs));
    }

    std::printf("ran %.1f s at a %.0f ms command interval over %s\n", wall, kIntervalMs,
                pty.name());
    std::printf("requests sent       %zu\n", devices.sends.size());
    // The two counts are taken independently, on either side of the line.
    std::printf("requests answered   %d (module replies %d)\n", answered, module.replies.load());
    std::printf("read cycles         %d\n", ReadCycles);
    std::printf("tick spacing error  median %+.3f ms, p99 |error| %.3f ms, max |error| %.3f ms\n",
                Percentile(errors, 0.5), Percentile(absErrors, 0.99),
                absErrors.empty() ? 0.0 : *std::max_element(absErrors.begin(), absErrors.end()));
    std::printf("                    |error| p50 %.3f, p90 %.3f ms over %zu spacings\n",
                Percentile(absErrors, 0.5), Percentile(absErrors, 0.9), absErrors.size());
    std::printf("cpu                 %.3f s = %.3f%% of one core (engine thread %.3f%%)\n", cpu,
                100.0 * cpu / wall, 100.0 * mainCpu / wall);
    // Met only if at least one spacing was measured, the 99th-percentile error is within 2 ms,
    // process time stays under 1% of the wall time, and no message box appeared. For example, 0.15
    // s over 20 s is 0.75%.
    const bool ok = !absErrors.empty() && Percentile(absErrors, 0.99) <= 2.0 &&
                    100.0 * cpu / wall < 1.0 && boxes.shown == 0;
    std::printf("targets (p99 <= 2 ms, cpu < 1%%): %s\n", ok ? "met" : "NOT met");
    // The status is 0 whether or not the targets are met; only start-up failures return non-zero.
    return 0;
}
