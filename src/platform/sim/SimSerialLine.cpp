/*
 * Simulates the bus behind the serial controls. Each device the line creates registers itself in
 * devices_. A master write becomes one clock event at the end of its wire time, and that event
 * tells every peer attached to the port. A peer's reply becomes one clock event per byte, and each
 * byte reaches every open device on that port whose settings match the sender's. On each port, a
 * master block waits behind the previous one through busyUntil_, and sent_ records every block
 * with its start time.
 */
#include "platform/sim/SimSerialLine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ktrf::platform::sim {

class SimSerialLine::SimSerialDevice final : public SerialDevice {
public:
    explicit SimSerialDevice(SimSerialLine& line) : line_(line) { line_.devices_.insert(this); }
    ~SimSerialDevice() override { line_.devices_.erase(this); }

    // A device that is already open, or a port that is unknown, held elsewhere or already open on
    // another device, gives Unavailable. Refused settings are checked only after that. A
    // successful open clears any stale input.
    OpenResult open(int port, const LineSettings& settings) override {
        if (open_ || !line_.canOpen(port)) {
            return OpenResult::Unavailable;
        }
        if (line_.refuses(port, settings)) {
            return OpenResult::SettingsRefused;
        }
        open_ = true;
        port_ = port;
        settings_ = settings;
        input_.clear();
        return OpenResult::Opened;
    }
    void close() override {
        open_ = false;
        input_.clear();
    }
    bool isOpen() const override { return open_; }
    // On a closed device the settings are stored without a check; the refusal test applies only to
    // an open port.
    bool applySettings(const LineSettings& settings) override {
        if (open_ && line_.refuses(port_, settings)) {
            return false;
        }
        settings_ = settings;
        return true;
    }
    void setDtr(bool) override {}
    void setRts(bool) override {}
    void write(const QByteArray& bytes) override {
        if (open_) {
            line_.masterSend(port_, bytes, settings_);
        }
    }
    // The swap hands over the whole buffer and leaves input_ empty in one step.
    QByteArray readAll() override {
        QByteArray out;
        out.swap(input_);
        return out;
    }
    int bytesAvailable() const override { return static_cast<int>(input_.size()); }
    int port() const { return port_; }
    int bytesToWrite() const override { return 0; }
    void clearInput() override { input_.clear(); }
    void clearOutput() override {}

    // Every scheduled byte is offered to every device; a byte for another port, or one sent at
    // other baud, parity or data bits, is dropped.
    void receive(char byte, int port, const LineSettings& sender) {
        if (!open_ || port != port_ || !SimSerialLine::hears(settings_, sender)) {
            return;
        }
        input_.append(byte);
        if (onBytesArrived) {
            onBytesArrived();
        }
    }

private:
    SimSerialLine& line_;
    bool open_ = false;
    int port_ = 0;
    LineSettings settings_;
    QByteArray input_;
};

void SimSerialLine::setHeldElsewhere(int port, bool held) {
    if (held) {
        heldElsewhere_.insert(port);
    } else {
        heldElsewhere_.erase(port);
    }
}

void SimSerialLine::attach(int port, SimPeer* peer) {
    peers_.emplace(port, peer);
}

void SimSerialLine::detach(SimPeer* peer) {
    for (auto it = peers_.begin(); it != peers_.end();) {
        // erase returns the following iterator, so removing entries during the walk stays valid;
        // every attachment of the peer goes, on any port.
        it = it->second == peer ? peers_.erase(it) : std::next(it);
    }
}

bool SimSerialLine::hears(const LineSettings& receiver, const LineSettings& sender) {
    return receiver.baud == sender.baud && receiver.parity == sender.parity &&
           receiver.dataBits == sender.dataBits;
}

SimClock::Nanos SimSerialLine::wireTime(int bytes, const LineSettings& s) {
    const double seconds = bytes * s.bitsPerChar() / s.baud;
    return static_cast<SimClock::Nanos>(std::llround(seconds * 1e9));
}

void SimSerialLine::setRefusedSettings(int port, std::function<bool(const LineSettings&)> refuses) {
    if (refuses) {
        refusedSettings_[port] = std::move(refuses);
    } else {
        refusedSettings_.erase(port);
    }
}

bool SimSerialLine::refuses(int port, const LineSettings& settings) const {
    const auto it = refusedSettings_.find(port);
    return it != refusedSettings_.end() && it->second(settings);
}

// A port opens only when it exists on the line, no other program holds it and no device has it
// open.
bool SimSerialLine::canOpen(int port) const {
    if (!ports_.count(port) || heldElsewhere_.count(port)) {
        return false;
    }
    return openCount(port) == 0;
}

int SimSerialLine::openCount(int port) const {
    return static_cast<int>(std::count_if(devices_.begin(), devices_.end(), [port](auto* d) {
        return d->isOpen() && d->port() == port;
    }));
}

void SimSerialLine::masterSend(int port, const QByteArray& bytes, const LineSettings& settings) {
    // Example: if a block is still on the wire until 5 ms, a block written at 2 ms starts at 5 ms
    // and ends 5 ms plus its own wire time.
    const SimClock::Nanos start = std::max(clock_.now(), busyUntil_[port]);
    const SimClock::Nanos end = start + wireTime(static_cast<int>(bytes.size()), settings);
    busyUntil_[port] = end;
    sent_.push_back({start, port, bytes, settings});
    // The lambda holds its own copies of the bytes and settings, so the caller's buffer may change
    // before delivery.
    clock_.schedule(end, [this, port, bytes, settings] {
        // Copy: a peer may detach itself while being told.
        std::vector<SimPeer*> listeners;
        for (auto [it, last] = peers_.equal_range(port); it != last; ++it) {
            listeners.push_back(it->second);
        }
        for (SimPeer* peer : listeners) {
            peer->onMasterBlock(bytes, settings, *this, port);
        }
    });
}

void SimSerialLine::peerSend(int port, const QByteArray& bytes, const LineSettings& settings,
                             SimClock::Nanos delay) {
    // The first byte arrives at delay plus one byte time, and each later byte one byte time after
    // the previous one, so devices see the bytes as separate events. Peer sends do not consult
    // busyUntil_.
    const SimClock::Nanos perByte = wireTime(1, settings);
    SimClock::Nanos at = clock_.now() + delay;
    for (char byte : bytes) {
        at += perByte;
        clock_.schedule(at, [this, byte, port, settings] {
            // The loop walks a snapshot and rechecks membership, because an onBytesArrived handler
            // may destroy a device, which removes it from devices_.
            const std::vector<SimSerialDevice*> devices(devices_.begin(), devices_.end());
            for (SimSerialDevice* d : devices) {
                if (devices_.count(d)) {
                    d->receive(byte, port, settings);
                }
            }
        });
    }
}

std::unique_ptr<SerialDevice> SimSerialLine::createDevice() {
    return std::make_unique<SimSerialDevice>(*this);
}

} // namespace ktrf::platform::sim
