#pragma once

// A simulated module behind a real pseudo-terminal that the program takes for its only serial
// port: the benchmarks then time the system's own serial code rather than the simulated line.

#include "ModbusSlaveCore.h"
#include "platform/MessageBox.h"
#include "platform/PortQuery.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ktrf::bench {

// A pseudo-terminal pair with the program's side in raw mode, closed on destruction.
class RawPty {
public:
    RawPty();
    ~RawPty();
    RawPty(const RawPty&) = delete;
    RawPty& operator=(const RawPty&) = delete;

    // False when no pseudo-terminal could be had; errno says why.
    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    // The device path the program opens.
    const char* name() const { return name_; }

private:
    int master_ = -1;
    int slave_ = -1;
    char name_[128] = {};
};

// The simulated module on the master side of the pseudo-terminal, in its own thread; it stamps
// every complete request it takes.
class PtyModule {
public:
    // Registers 2..94 hold k * registerStep, so that values read in the wrong slot show.
    PtyModule(int fd, std::uint16_t modelCode, int registerStep);
    // A module whose values move: it answers from `core`, which the caller owns, and calls
    // `life` in its own thread every `step`, between requests, to change what `core` holds.
    PtyModule(int fd, testsupport::ModbusSlaveCore& core, std::function<void()> life,
              std::chrono::milliseconds step);
    ~PtyModule();
    PtyModule(const PtyModule&) = delete;
    PtyModule& operator=(const PtyModule&) = delete;

    std::vector<std::chrono::steady_clock::time_point> Requests();
    std::atomic<int> replies{0};

private:
    void run();

    int fd_;
    std::optional<testsupport::ModbusSlaveCore> own_;
    testsupport::ModbusSlaveCore& core_;
    std::function<void()> life_;
    std::chrono::milliseconds step_{0};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> requests_;
};

// The pseudo-terminal as the machine's only serial port, under the given COM number.
class PtyPorts final : public platform::PortQuery {
public:
    PtyPorts(QString path, int comNumber) : path_(std::move(path)), com_(comNumber) {}
    QStringList names() override;
    QString devicePath(int comNumber) override;

private:
    QString path_;
    int com_;
};

// Message boxes printed and counted: a benchmark whose program showed one has not met its
// target.
class PrintedBoxes final : public platform::MessageBoxes {
public:
    void show(const platform::MsgBoxRequest& r) override;
    int shown = 0;
};

} // namespace ktrf::bench
