#pragma once

#include "platform/LineSettings.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ktrf::testsupport {

// One of the module models that report themselves in register 0.
struct ModuleModel {
    std::uint16_t code;
    const char* name;
    int registerCount; // holding registers 0 .. registerCount - 1 exist
    int coilCount;     // coils 0 .. coilCount - 1 exist
};

// The seven models with a panel. Every one of them has the communication registers 95..99
// except the K4210 pair, whose parameter block ends at register 85.
const std::vector<ModuleModel>& KnownModels();
// nullptr for a code that is not in the table.
const ModuleModel* FindModel(std::uint16_t code);
const ModuleModel* FindModel(const QString& name);

// The module's codes for its line settings (register 96 and register 99).
int BaudRateOfCode(int code);                      // 0 for a code outside 0..7
int CodeOfBaudRate(int baud);                      // -1 for a rate without a code
QString FormatTextOfCode(int code);                // empty for a code outside 0..3
int CodeOfFormat(const platform::LineSettings& s); // -1 for a format without a code

// A Modbus RTU slave as a module implements it, with no I/O and no clock: a register image, a
// coil image, a station number, its line settings and response delay. It answers functions
// 01, 03, 05, 0F and 10; other functions get exception 01, addresses the model lacks
// exception 02, malformed quantities or values exception 03.
//
// Registers 95..99 hold station, baud code, 0, response delay and format code. A write that
// changes them does not take effect at once: the reply still goes out at the old station and
// line settings, and the owner applies the change with applyPendingChange() once that reply
// has left.
class ModbusSlaveCore {
public:
    static constexpr int kImageSize = 65536;
    static constexpr int kFirstCommRegister = 95;

    struct LineChange {
        int station;
        platform::LineSettings line;
        int responseDelayMs;
    };

    explicit ModbusSlaveCore(std::uint16_t modelCode = 0x2202, int station = 1,
                             platform::LineSettings line = {}, int responseDelayMs = 0);

    // The reply to one received block, or nullopt when the module stays silent: a broken CRC,
    // a block too short to be a frame, another station, or a broadcast (station 0), which is
    // carried out without a reply.
    std::optional<QByteArray> answer(const QByteArray& requestFrame);

    // Frames outside the Modbus functions that a module takes (for instance a broadcast
    // setting frame). Called with every intact frame before the normal handling; returns true
    // when it took the frame, in which case `reply` is what the module sends (nullopt: none).
    // It may post a line change with postLineChange().
    using SpecialFrameHandler = std::function<bool(const QByteArray& frame, ModbusSlaveCore& core,
                                                   std::optional<QByteArray>& reply)>;
    void setSpecialFrameHandler(SpecialFrameHandler handler) { special_ = std::move(handler); }

    // A change of station or line settings waiting for the reply to leave.
    const std::optional<LineChange>& pendingChange() const { return pending_; }
    void postLineChange(const LineChange& change);
    void applyPendingChange();

    int station() const { return station_; }
    void setStation(int station);
    const platform::LineSettings& line() const { return line_; }
    void setLine(const platform::LineSettings& line);
    int responseDelayMs() const { return responseDelayMs_; }
    void setResponseDelayMs(int ms);

    std::uint16_t modelCode() const { return model_.code; }
    const ModuleModel& model() const { return model_; }
    std::uint16_t version() const { return version_; }
    void setVersion(std::uint16_t v) { version_ = v; }

    // What the module holds; registers 0 and 1 always read as model code and version.
    std::int16_t reg(int address) const;
    void setReg(int address, std::int16_t value);
    bool coil(int address) const;
    void setCoil(int address, bool on);
    bool hasRegister(int address) const { return address >= 0 && address < model_.registerCount; }
    bool hasCoil(int address) const { return address >= 0 && address < model_.coilCount; }
    bool hasCommRegisters() const { return hasRegister(kFirstCommRegister + 4); }

    // Counts, for tests.
    int framesTaken() const { return framesTaken_; }
    int exceptionsSent() const { return exceptionsSent_; }

    // Builders, shared with the tools that wrap this core.
    static QByteArray withCrc(QByteArray frame);
    static QByteArray exceptionReply(int station, int function, int code);

private:
    QByteArray readCoils(const QByteArray& f);
    QByteArray readRegisters(const QByteArray& f);
    QByteArray writeCoil(const QByteArray& f);
    QByteArray writeCoils(const QByteArray& f);
    QByteArray writeRegisters(const QByteArray& f);
    QByteArray exception(int function, int code);
    void syncCommRegisters();

    ModuleModel model_;
    std::uint16_t version_ = 226;
    int station_;
    platform::LineSettings line_;
    int responseDelayMs_;
    std::vector<std::int16_t> regs_;
    std::vector<bool> coils_;
    std::optional<LineChange> pending_;
    SpecialFrameHandler special_;
    int framesTaken_ = 0;
    int exceptionsSent_ = 0;
};

} // namespace ktrf::testsupport
