/*
 * A simulated module that attaches itself to one port of the simulated line and answers the
 * program's requests through its core. Each block heard at its port and line settings is counted
 * against the current fault, recorded, answered by the core, spoiled as the fault asks, and sent
 * back after the response delay at the module's settings. A pending change of station or settings
 * is applied once that reply has left, through an event on the line's clock; destruction detaches
 * the module and cancels that event.
 */
#include "SimModule.h"

#include "BroadcastSetting.h"
#include "common/Crc16.h"

namespace ktrf::testsupport {

using platform::sim::SimClock;
using platform::sim::SimSerialLine;

SimModule::SimModule(SimSerialLine& line, std::uint16_t modelCode, int station,
                     const platform::LineSettings& settings, int port, int responseDelayMs)
    : core(modelCode, station, settings, responseDelayMs), line_(line), port_(port) {
    core.setSpecialFrameHandler(TakeBroadcastSetting);
    line_.attach(port_, this);
}

SimModule::~SimModule() {
    line_.detach(this);
    // The scheduled event captures `this`; cancelling it keeps it from running after the module is
    // gone.
    if (applyEvent_ != 0) {
        line_.clock().cancel(applyEvent_);
    }
}

void SimModule::misbehave(Fault fault, int times) {
    fault_ = fault;
    // A count of -1 keeps the fault until the next call; otherwise onMasterBlock counts it down
    // per heard block.
    faultTimes_ = times;
}

QByteArray SimModule::spoil(QByteArray reply, const QByteArray& request, Fault f) const {
    // Faults that change the station or function recompute the CRC, so only that field is wrong.
    auto recrc = [](QByteArray body) {
        body.chop(2);
        AppendCrc(body);
        return body;
    };
    switch (f) {
    case Fault::BadCrc:
        // Flipping bits of the last CRC byte with a nonzero mask always changes it, so the CRC
        // check fails.
        reply[reply.size() - 1] = static_cast<char>(reply.at(reply.size() - 1) ^ 0x5A);
        return reply;
    case Fault::OtherStation:
        reply[0] = static_cast<char>(reply.at(0) + 1);
        return recrc(reply);
    case Fault::OtherFunction:
        // 0x03 becomes 0x04; any other code has bit 1 flipped, e.g. 0x10 becomes 0x12.
        reply[1] = static_cast<char>(reply.at(1) == 0x03 ? 0x04 : reply.at(1) ^ 0x02);
        return recrc(reply);
    case Fault::Short:
        reply.chop(2);
        return reply;
    case Fault::OverLong:
        for (int i = 0; i < extraBytes; ++i) {
            reply.append(static_cast<char>(0xA5 ^ i));
        }
        return reply;
    case Fault::Echo:
        return request;
    default:
        return reply;
    }
}

void SimModule::onMasterBlock(const QByteArray& bytes, const platform::LineSettings& settings,
                              SimSerialLine& line, int port) {
    if (port != port_ || !SimSerialLine::hears(core.line(), settings)) {
        return;
    }
    Fault f = fault_;
    // The fault is taken for this block before the count drops: with times 2, blocks one and two
    // are spoiled and fault_ is None after the second.
    if (f != Fault::None && faultTimes_ > 0 && --faultTimes_ == 0) {
        fault_ = Fault::None;
    }
    // A silent module does not even record the block in `heard`.
    if (f == Fault::Silent) {
        return;
    }
    heard.push_back(bytes);
    const std::optional<QByteArray> reply = core.answer(bytes);
    // With no reply there is nothing to wait for, so a pending change takes effect at once.
    if (!reply) {
        core.applyPendingChange();
        return;
    }
    const QByteArray out = spoil(*reply, bytes, f);
    SimClock::Nanos delay = static_cast<SimClock::Nanos>(core.responseDelayMs()) * SimClock::kMs;
    if (f == Fault::Late) {
        delay += static_cast<SimClock::Nanos>(lateByMs) * SimClock::kMs;
    }
    // The reply goes out at the settings read before any pending change is applied.
    const platform::LineSettings at = core.line();
    line.peerSend(port, out, at, delay);
    replies.push_back(out);
    if (core.pendingChange()) {
        // The module switches once its reply has left at the old settings.
        const SimClock::Nanos done =
            delay + SimSerialLine::wireTime(static_cast<int>(out.size()), at);
        applyEvent_ = line.clock().scheduleIn(done, [this] {
            applyEvent_ = 0;
            core.applyPendingChange();
        });
    }
}

} // namespace ktrf::testsupport
