/*
 * Emulates a module's Modbus RTU slave side over a register image and a coil image sized for every
 * 16-bit address, with the model table limiting which addresses exist. answer() checks the CRC,
 * offers the frame to an optional special handler, filters by station and dispatches to one
 * handler per function, each of which validates the request and builds its reply or an exception.
 * Writes that change registers 95..99 only post a LineChange; the new station, line and delay take
 * effect when applyPendingChange() is called, and syncCommRegisters() then rewrites the registers
 * from the live settings.
 */
#include "ModbusSlaveCore.h"

#include "common/Crc16.h"

#include <algorithm>
#include <stdexcept>

namespace ktrf::testsupport {

namespace {

// The index is the baud code stored in register 96.
constexpr std::array<int, 8> kBaudOfCode{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

std::uint8_t byteAt(const QByteArray& f, int i) {
    return static_cast<std::uint8_t>(f.at(i));
}

// Big-endian, as Modbus sends its words.
int wordAt(const QByteArray& f, int i) {
    return (byteAt(f, i) << 8) | byteAt(f, i + 1);
}

void appendWord(QByteArray& f, int v) {
    f.append(static_cast<char>((v >> 8) & 0xFF));
    f.append(static_cast<char>(v & 0xFF));
}

} // namespace

// The K4210 pair has 86 registers (0..85), so hasCommRegisters() is false for them; the other
// models have 100.
const std::vector<ModuleModel>& KnownModels() {
    static const std::vector<ModuleModel> models{
        {0x1000, "K4210T", 86, 128},  {0x1001, "K4210R", 86, 128},  {0x2200, "V3165T", 100, 128},
        {0x2201, "V3165R", 100, 128}, {0x2202, "V3238T", 100, 128}, {0x2203, "V3238R", 100, 128},
        {0x2206, "V3338T", 100, 128},
    };
    return models;
}

const ModuleModel* FindModel(std::uint16_t code) {
    const auto& m = KnownModels();
    const auto it =
        std::find_if(m.begin(), m.end(), [code](const auto& x) { return x.code == code; });
    return it == m.end() ? nullptr : &*it;
}

const ModuleModel* FindModel(const QString& name) {
    const auto& m = KnownModels();
    const auto it = std::find_if(m.begin(), m.end(),
                                 [&name](const auto& x) { return name == QLatin1String(x.name); });
    return it == m.end() ? nullptr : &*it;
}

int BaudRateOfCode(int code) {
    // Codes outside 0..7 give 0, which callers read as "no such rate".
    return code >= 0 && code < 8 ? kBaudOfCode[static_cast<std::size_t>(code)] : 0;
}

int CodeOfBaudRate(int baud) {
    const auto it = std::find(kBaudOfCode.begin(), kBaudOfCode.end(), baud);
    return it == kBaudOfCode.end() ? -1 : static_cast<int>(it - kBaudOfCode.begin());
}

QString FormatTextOfCode(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("n,8,1");
    case 1:
        return QStringLiteral("n,8,2");
    case 2:
        return QStringLiteral("o,8,1");
    case 3:
        return QStringLiteral("e,8,1");
    default:
        return {};
    }
}

// stopHalfBits counts half bits, so 2 is one stop bit and 4 is two; parity formats exist only with
// one stop bit: "e,8,1" gives 3, "o,8,2" gives -1.
int CodeOfFormat(const platform::LineSettings& s) {
    if (s.dataBits != 8) {
        return -1;
    }
    if (s.parity == 'n') {
        return s.stopHalfBits == 2 ? 0 : s.stopHalfBits == 4 ? 1 : -1;
    }
    if (s.stopHalfBits != 2) {
        return -1;
    }
    return s.parity == 'o' ? 2 : s.parity == 'e' ? 3 : -1;
}

// Both images cover all 65536 addresses; hasRegister() and hasCoil() are what limit the protocol
// to the model's counts.
ModbusSlaveCore::ModbusSlaveCore(std::uint16_t modelCode, int station, platform::LineSettings line,
                                 int responseDelayMs)
    : station_(station), line_(line), responseDelayMs_(responseDelayMs), regs_(kImageSize, 0),
      coils_(kImageSize, false) {
    const ModuleModel* m = FindModel(modelCode);
    if (!m) {
        // An unknown model code throws std::invalid_argument instead of building a core.
        throw std::invalid_argument("unknown module model code");
    }
    model_ = *m;
    syncCommRegisters();
}

void ModbusSlaveCore::setStation(int station) {
    station_ = station;
    syncCommRegisters();
}

void ModbusSlaveCore::setLine(const platform::LineSettings& line) {
    line_ = line;
    syncCommRegisters();
}

void ModbusSlaveCore::setResponseDelayMs(int ms) {
    responseDelayMs_ = ms;
    syncCommRegisters();
}

void ModbusSlaveCore::syncCommRegisters() {
    if (!hasCommRegisters()) {
        return;
    }
    regs_[95] = static_cast<std::int16_t>(station_);
    // A baud or format without a code is stored as code 0, so a rate of 14400 would read back as
    // code 0, the 1200 entry.
    regs_[96] = static_cast<std::int16_t>(std::max(CodeOfBaudRate(line_.baud), 0));
    regs_[97] = 0;
    regs_[98] = static_cast<std::int16_t>(responseDelayMs_);
    regs_[99] = static_cast<std::int16_t>(std::max(CodeOfFormat(line_), 0));
}

// regs_[0] and regs_[1] are never read here; at() throws std::out_of_range for an address outside
// the image.
std::int16_t ModbusSlaveCore::reg(int address) const {
    if (address == 0) {
        return static_cast<std::int16_t>(model_.code);
    }
    if (address == 1) {
        return static_cast<std::int16_t>(version_);
    }
    return regs_.at(static_cast<std::size_t>(address));
}

void ModbusSlaveCore::setReg(int address, std::int16_t value) {
    regs_.at(static_cast<std::size_t>(address)) = value;
}

bool ModbusSlaveCore::coil(int address) const {
    return coils_.at(static_cast<std::size_t>(address));
}

void ModbusSlaveCore::setCoil(int address, bool on) {
    coils_.at(static_cast<std::size_t>(address)) = on;
}

void ModbusSlaveCore::postLineChange(const LineChange& change) {
    // Replaces any change already waiting.
    pending_ = change;
}

// Without a pending change this does nothing, not even a register sync.
void ModbusSlaveCore::applyPendingChange() {
    if (!pending_) {
        return;
    }
    station_ = pending_->station;
    line_ = pending_->line;
    responseDelayMs_ = pending_->responseDelayMs;
    pending_.reset();
    syncCommRegisters();
}

QByteArray ModbusSlaveCore::withCrc(QByteArray frame) {
    AppendCrc(frame);
    return frame;
}

QByteArray ModbusSlaveCore::exceptionReply(int station, int function, int code) {
    QByteArray f;
    f.append(static_cast<char>(station));
    // The exception reply carries the function with its high bit set, then the exception code.
    f.append(static_cast<char>(function | 0x80));
    f.append(static_cast<char>(code));
    return withCrc(f);
}

// Only exceptions built here are counted; exceptionReply() alone leaves the count unchanged.
QByteArray ModbusSlaveCore::exception(int function, int code) {
    ++exceptionsSent_;
    return exceptionReply(station_, function, code);
}

std::optional<QByteArray> ModbusSlaveCore::answer(const QByteArray& requestFrame) {
    // Four bytes is the least a frame can be: address, function and the two CRC bytes.
    if (requestFrame.size() < 4 || !FrameIntact(requestFrame)) {
        return std::nullopt;
    }
    if (special_) {
        std::optional<QByteArray> reply;
        // The handler sees frames for every station, including broadcasts; a frame it takes counts
        // as taken even when it leaves `reply` empty.
        if (special_(requestFrame, *this, reply)) {
            ++framesTaken_;
            return reply;
        }
    }
    const int address = byteAt(requestFrame, 0);
    const bool broadcast = address == 0;
    if (!broadcast && address != station_) {
        return std::nullopt;
    }
    ++framesTaken_;
    // The CRC is cut off, so every handler below measures its sizes without it.
    const QByteArray f = requestFrame.left(requestFrame.size() - 2);
    QByteArray reply;
    switch (byteAt(f, 1)) {
    case 0x01:
        reply = readCoils(f);
        break;
    case 0x03:
        reply = readRegisters(f);
        break;
    case 0x05:
        reply = writeCoil(f);
        break;
    case 0x0F:
        reply = writeCoils(f);
        break;
    case 0x10:
        reply = writeRegisters(f);
        break;
    default:
        reply = exception(byteAt(f, 1), 0x01);
        break;
    }
    // A broadcast still runs its handler in full, so its writes and exceptions happen; only the
    // reply is dropped, and a write to 95..99 applies without waiting.
    if (broadcast) {
        // Nobody may answer a broadcast; a change it carries applies at once.
        applyPendingChange();
        return std::nullopt;
    }
    return reply;
}

QByteArray ModbusSlaveCore::readCoils(const QByteArray& f) {
    if (f.size() != 6) {
        return exception(0x01, 0x03);
    }
    const int start = wordAt(f, 2);
    const int n = wordAt(f, 4);
    // 2000 coils is the Modbus limit for one read.
    if (n < 1 || n > 2000) {
        return exception(0x01, 0x03);
    }
    // Only the ends are checked; the coil range is contiguous, so everything between exists too.
    if (!hasCoil(start) || !hasCoil(start + n - 1)) {
        return exception(0x01, 0x02);
    }
    // Ten coils take two bytes; coil start + k sits in bit k % 8 of byte k / 8, lowest bit first.
    const int bytes = (n + 7) / 8;
    QByteArray r;
    r.append(static_cast<char>(station_));
    r.append(static_cast<char>(0x01));
    r.append(static_cast<char>(bytes));
    QByteArray data(bytes, '\0');
    for (int k = 0; k < n; ++k) {
        if (coil(start + k)) {
            data[k / 8] = static_cast<char>(byteAt(data, k / 8) | (1 << (k % 8)));
        }
    }
    r.append(data);
    return withCrc(r);
}

QByteArray ModbusSlaveCore::readRegisters(const QByteArray& f) {
    if (f.size() != 6) {
        return exception(0x03, 0x03);
    }
    const int start = wordAt(f, 2);
    const int n = wordAt(f, 4);
    // 125 registers is the Modbus limit for one read.
    if (n < 1 || n > 125) {
        return exception(0x03, 0x03);
    }
    if (!hasRegister(start) || !hasRegister(start + n - 1)) {
        return exception(0x03, 0x02);
    }
    QByteArray r;
    r.append(static_cast<char>(station_));
    r.append(static_cast<char>(0x03));
    r.append(static_cast<char>(2 * n));
    for (int k = 0; k < n; ++k) {
        // Negative register values go out as their 16-bit two's complement, so -1 is sent as FF
        // FF.
        appendWord(r, static_cast<std::uint16_t>(reg(start + k)));
    }
    return withCrc(r);
}

QByteArray ModbusSlaveCore::writeCoil(const QByteArray& f) {
    if (f.size() != 6) {
        return exception(0x05, 0x03);
    }
    const int address = wordAt(f, 2);
    const int value = wordAt(f, 4);
    // Modbus allows only FF00 (on) and 0000 (off); any other value gets exception 03.
    if (value != 0xFF00 && value != 0x0000) {
        return exception(0x05, 0x03);
    }
    if (!hasCoil(address)) {
        return exception(0x05, 0x02);
    }
    setCoil(address, value == 0xFF00);
    QByteArray r = f;
    // The echo carries the module's own station in place of the request's address.
    r[0] = static_cast<char>(station_);
    return withCrc(r);
}

QByteArray ModbusSlaveCore::writeCoils(const QByteArray& f) {
    if (f.size() < 8) {
        return exception(0x0F, 0x03);
    }
    const int start = wordAt(f, 2);
    const int n = wordAt(f, 4);
    const int bytes = byteAt(f, 6);
    // The byte count must be ceil(n / 8) and must match the bytes actually present: 10 coils need
    // 2 bytes and a frame of 9 bytes without CRC.
    if (n < 1 || n > 1968 || bytes != (n + 7) / 8 || f.size() != 7 + bytes) {
        return exception(0x0F, 0x03);
    }
    if (!hasCoil(start) || !hasCoil(start + n - 1)) {
        return exception(0x0F, 0x02);
    }
    for (int k = 0; k < n; ++k) {
        // Coil start + k comes from bit k % 8 of data byte k / 8, the same packing readCoils()
        // uses.
        setCoil(start + k, (byteAt(f, 7 + k / 8) >> (k % 8)) & 1);
    }
    QByteArray r = f.left(6);
    r[0] = static_cast<char>(station_);
    return withCrc(r);
}

QByteArray ModbusSlaveCore::writeRegisters(const QByteArray& f) {
    if (f.size() < 9) {
        return exception(0x10, 0x03);
    }
    const int start = wordAt(f, 2);
    const int n = wordAt(f, 4);
    const int bytes = byteAt(f, 6);
    // 123 registers is the Modbus limit for one write, and each one takes two data bytes.
    if (n < 1 || n > 123 || bytes != 2 * n || f.size() != 7 + bytes) {
        return exception(0x10, 0x03);
    }
    if (!hasRegister(start) || !hasRegister(start + n - 1)) {
        return exception(0x10, 0x02);
    }
    // The communication registers as they would be after the write; a value the module cannot
    // take refuses the whole write.
    std::array<int, 5> comm{};
    // True when [start, start + n - 1] overlaps 95..99: start 90 with n = 6 covers 90..95 and
    // touches register 95.
    const bool touchesComm = hasCommRegisters() && start <= kFirstCommRegister + 4 &&
                             start + n - 1 >= kFirstCommRegister;
    if (touchesComm) {
        for (int i = 0; i < 5; ++i) {
            comm[static_cast<std::size_t>(i)] =
                regs_[static_cast<std::size_t>(kFirstCommRegister + i)];
        }
        for (int k = 0; k < n; ++k) {
            const int a = start + k;
            if (a >= kFirstCommRegister && a <= kFirstCommRegister + 4) {
                // The int16 cast sign-extends, so a written FFFF becomes -1 and fails the range
                // check below.
                comm[static_cast<std::size_t>(a - kFirstCommRegister)] =
                    static_cast<std::int16_t>(wordAt(f, 7 + 2 * k));
            }
        }
        // Register 97 is not checked; whatever is written there is reset to 0 below.
        const bool valid = comm[0] >= 1 && comm[0] <= 247 && comm[1] >= 0 && comm[1] <= 7 &&
                           comm[3] >= 0 && comm[3] <= 250 && comm[4] >= 0 && comm[4] <= 3;
        if (!valid) {
            return exception(0x10, 0x03);
        }
    }
    for (int k = 0; k < n; ++k) {
        const int a = start + k;
        // Writes to registers 0 and 1 are accepted and counted in the echo but change nothing.
        if (a > 1) { // model code and version are read-only
            setReg(a, static_cast<std::int16_t>(wordAt(f, 7 + 2 * k)));
        }
    }
    if (touchesComm) {
        regs_[static_cast<std::size_t>(kFirstCommRegister + 2)] = 0;
        // The delay comes from register 98; the whole line is then rebuilt from the baud and
        // format codes, so its data bits, parity and stop bits all follow the format code.
        LineChange change{comm[0], line_, comm[3]};
        change.line.baud = BaudRateOfCode(comm[1]);
        change.line = *platform::parseLineSettings(
            QStringLiteral("%1,%2").arg(change.line.baud).arg(FormatTextOfCode(comm[4])));
        // Only an actual difference is posted, so rewriting the current values leaves nothing
        // pending.
        if (change.station != station_ || !(change.line == line_) ||
            change.responseDelayMs != responseDelayMs_) {
            postLineChange(change);
        }
    }
    // The reply echoes the start address and count, with the module's own station.
    QByteArray r = f.left(6);
    r[0] = static_cast<char>(station_);
    return withCrc(r);
}

} // namespace ktrf::testsupport
