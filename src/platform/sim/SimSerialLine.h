#pragma once

#include "platform/SerialControl.h"
#include "platform/sim/SimClock.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace ktrf::platform::sim {

class SimSerialLine;

// A station on the simulated bus: it hears every block the master sends on its port.
class SimPeer {
public:
    virtual ~SimPeer() = default;
    // Called when the master has finished sending `bytes` at `settings`.
    virtual void onMasterBlock(const QByteArray& bytes, const LineSettings& settings,
                               SimSerialLine& line, int port) = 0;
};

// A simulated RS-485 line behind one or more COM numbers. Bytes take their time on the wire
// at the sender's baud rate; a receiver gets them only when its baud rate, parity and data
// bits match the sender's (a receiver checks the first stop bit only, so the stop-bit count
// does not matter). Serial controls created while it is installed open its ports.
class SimSerialLine final : public SerialDeviceFactory {
public:
    struct Sent {
        SimClock::Nanos at;
        int port;
        QByteArray bytes;
        LineSettings settings;
    };

    explicit SimSerialLine(SimClock& clock) : clock_(clock) {}

    void addPort(int port) { ports_.insert(port); }
    bool hasPort(int port) const { return ports_.count(port) != 0; }
    // A port held open by another program cannot be opened.
    void setHeldElsewhere(int port, bool held);
    // The device behind `port` cannot take the settings `refuses` picks (as a pseudo-terminal
    // takes no 7 data bits): at those it does not open, though it is free. None: all settings.
    void setRefusedSettings(int port, std::function<bool(const LineSettings&)> refuses);
    void attach(int port, SimPeer* peer);
    void detach(SimPeer* peer);

    // A peer sends `bytes` to the master at `settings`, starting `delay` from now.
    void peerSend(int port, const QByteArray& bytes, const LineSettings& settings,
                  SimClock::Nanos delay = 0);

    static bool hears(const LineSettings& receiver, const LineSettings& sender);
    static SimClock::Nanos wireTime(int bytes, const LineSettings& s);

    // Every block the master sent, in order.
    const std::vector<Sent>& sent() const { return sent_; }
    void clearSent() { sent_.clear(); }
    // Open devices on a port, for tests that check that a port was released.
    int openCount(int port) const;

    std::unique_ptr<SerialDevice> createDevice() override;
    SimClock& clock() { return clock_; }

private:
    friend class SimSerialDevice;
    class SimSerialDevice;

    bool canOpen(int port) const;
    bool refuses(int port, const LineSettings& settings) const;
    void masterSend(int port, const QByteArray& bytes, const LineSettings& settings);

    SimClock& clock_;
    std::set<int> ports_;
    std::set<int> heldElsewhere_;
    std::map<int, std::function<bool(const LineSettings&)>> refusedSettings_;
    std::multimap<int, SimPeer*> peers_;
    std::set<SimSerialDevice*> devices_;
    std::map<int, SimClock::Nanos> busyUntil_;
    std::vector<Sent> sent_;
};

} // namespace ktrf::platform::sim
