#pragma once

#include "ModbusSlaveCore.h"
#include "platform/sim/SimSerialLine.h"

#include <vector>

namespace ktrf::testsupport {

// A module on the simulated line: it hears a block only at its own line settings, answers
// after its response delay at those settings, and takes a change of station or line settings
// once its reply has left. It can be told to misbehave.
class SimModule final : public platform::sim::SimPeer {
public:
    enum class Fault {
        None,
        Silent,        // hears nothing, answers nothing
        BadCrc,        // the reply's last byte is spoiled
        OtherStation,  // the reply carries station + 1
        OtherFunction, // the reply carries another function code
        Short,         // the reply lacks its last two bytes
        OverLong,      // the reply is followed by extra bytes
        Late,          // the reply comes lateByMs after its due time
        Echo,          // the request comes back unchanged
    };

    SimModule(platform::sim::SimSerialLine& line, std::uint16_t modelCode, int station,
              const platform::LineSettings& settings, int port = 1, int responseDelayMs = 0);
    ~SimModule() override;
    SimModule(const SimModule&) = delete;
    SimModule& operator=(const SimModule&) = delete;

    ModbusSlaveCore core;

    // times < 0: until told otherwise; otherwise for the next `times` blocks it hears.
    void misbehave(Fault fault, int times = -1);
    Fault fault() const { return fault_; }
    int lateByMs = 500;
    int extraBytes = 40;

    // Every block heard at the module's settings, and every block it sent.
    std::vector<QByteArray> heard;
    std::vector<QByteArray> replies;

    void onMasterBlock(const QByteArray& bytes, const platform::LineSettings& settings,
                       platform::sim::SimSerialLine& line, int port) override;

private:
    QByteArray spoil(QByteArray reply, const QByteArray& request, Fault f) const;

    platform::sim::SimSerialLine& line_;
    int port_;
    Fault fault_ = Fault::None;
    int faultTimes_ = -1;
    platform::sim::SimClock::EventId applyEvent_ = 0;
};

} // namespace ktrf::testsupport
