/*
 * Runs a simulated module on the master side of a pseudo-terminal. RawPty opens the pair and puts
 * the program's side in raw mode. PtyModule's thread reads bytes, cuts them into requests by
 * function code, stamps each request under the mutex, and answers from the register core. The life
 * callback runs in that same thread between reads, so its changes to the core never overlap an
 * answer.
 */
#include "PtyModule.h"

#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ktrf::bench {

namespace {

// Length of the request in `b` once its function code says so; 0 while unknown, -1 for a
// function the module has no request length for.
int ExpectedLength(const QByteArray& b) {
    // The function code at offset 1 has not arrived yet, so the length is unknown.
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
        // The length is 9 plus the byte count at offset 6; for example, a count of 4 gives a
        // 13-byte request. It stays unknown (0) until seven bytes are in.
        return b.size() < 7 ? 0 : 9 + static_cast<std::uint8_t>(b.at(6));
    default:
        return -1;
    }
}

} // namespace

RawPty::RawPty() {
    if (openpty(&master_, &slave_, name_, nullptr, nullptr) != 0) {
        // Both descriptors become -1, so ok() reports false and the destructor closes nothing.
        master_ = slave_ = -1;
        return;
    }
    termios raw{};
    tcgetattr(slave_, &raw);
    // Raw mode on the side the program opens, so no byte is translated or held back for line
    // editing.
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
}

RawPty::~RawPty() {
    if (ok()) {
        ::close(master_);
        ::close(slave_);
    }
}

PtyModule::PtyModule(int fd, std::uint16_t modelCode, int registerStep)
    : fd_(fd), own_(std::in_place, modelCode, 1), core_(*own_) {
    for (int k = 2; k < 95; ++k) {
        // With registerStep 17, register 10 holds 170.
        core_.setReg(k, static_cast<std::int16_t>(k * registerStep));
    }
    // Started last, once every member run() reads is set.
    thread_ = std::thread([this] { run(); });
}

PtyModule::PtyModule(int fd, testsupport::ModbusSlaveCore& core, std::function<void()> life,
                     std::chrono::milliseconds step)
    : fd_(fd), core_(core), life_(std::move(life)), step_(step) {
    thread_ = std::thread([this] { run(); });
}

PtyModule::~PtyModule() {
    // run() sees the flag on its next wake: after one poll timeout, at most 250 ms, plus any life
    // step or reply delay under way.
    stop_ = true;
    thread_.join();
}

std::vector<std::chrono::steady_clock::time_point> PtyModule::Requests() {
    const std::lock_guard lock(mutex_);
    // A copy, so the caller can read it while the thread keeps stamping.
    return requests_;
}

void PtyModule::run() {
    using Clock = std::chrono::steady_clock;
    QByteArray buffer;
    auto lastByte = Clock::now();
    auto nextLife = lastByte + step_;
    while (!stop_) {
        // Block long while idle (the stop flag is looked at on each wake); a half-received
        // frame is dropped after a short pause.
        auto timeout = std::chrono::milliseconds(buffer.isEmpty() ? 250 : 20);
        if (life_) {
            const auto now = Clock::now();
            if (now >= nextLife) {
                life_();
                nextLife += step_;
                // When a life step overran, the schedule restarts from now instead of calling
                // life_ back to back to catch up.
                if (nextLife <= now) {
                    nextLife = now + step_;
                }
            }
            timeout =
                std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(nextLife - now));
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
        if (ready <= 0) {
            // A partial request is dropped only after 20 ms of silence since the last byte; a wake
            // for a life step alone does not drop it.
            if (Clock::now() - lastByte >= std::chrono::milliseconds(20)) {
                buffer.clear(); // a pause ends whatever was half received
            }
            continue;
        }
        lastByte = Clock::now();
        char chunk[512];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n <= 0) {
            continue;
        }
        buffer.append(chunk, static_cast<qsizetype>(n));
        for (;;) {
            const int want = ExpectedLength(buffer);
            if (want < 0) {
                // The length of an unknown request cannot be found, so everything buffered is
                // discarded.
                buffer.clear();
            }
            // Waits for more bytes while the length is unknown or the frame is partial; several
            // whole frames from one read are handled in turn.
            if (want <= 0 || buffer.size() < want) {
                break;
            }
            const QByteArray frame = buffer.left(want);
            buffer.remove(0, want);
            {
                const std::lock_guard lock(mutex_);
                // Each complete request is stamped, whether answered or not.
                requests_.push_back(std::chrono::steady_clock::now());
            }
            if (const auto reply = core_.answer(frame)) {
                if (core_.responseDelayMs() > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(core_.responseDelayMs()));
                }
                (void)!::write(fd_, reply->constData(), static_cast<size_t>(reply->size()));
                ++replies;
            }
            core_.applyPendingChange();
        }
    }
}

QStringList PtyPorts::names() {
    return {QStringLiteral("Bench pseudo-terminal (COM%1)").arg(com_)};
}

QString PtyPorts::devicePath(int comNumber) {
    return comNumber == com_ ? path_ : QString();
}

void PrintedBoxes::show(const platform::MsgBoxRequest& r) {
    std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
    ++shown;
}

} // namespace ktrf::bench
