/*
 * Simulates one module's behaviour on top of its register core. Construction fills the core's
 * registers and coils with plausible values, and each advance() moves temperatures, auto-tune,
 * outputs, alarms and the cold-junction reading forward by one time step. Register addresses
 * differ by family, so every access outside the fixed ones goes through the Layout chosen from the
 * model code. State the core does not hold lives in the object: unrounded temperatures, auto-tune
 * timers and a random generator whose seed makes a run repeatable.
 */
#include "LiveModule.h"

#include "BroadcastSetting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ktrf::simtool {

namespace {

constexpr double kAmbient = 25.0;
constexpr double kHeatTimeConstantS = 8.0;

// Rounds to the nearest integer before clamping, so 24.6 becomes 25.
std::int16_t clampToReg(double v, int lo, int hi) {
    return static_cast<std::int16_t>(std::clamp(static_cast<int>(std::lround(v)), lo, hi));
}

} // namespace

LiveModule::Layout LiveModule::LayoutOf(std::uint16_t modelCode) {
    // The high byte picks the K4210 family, V3165 is recognised by its two exact codes, and every
    // other code takes the V3238/V3338 layout. An entry of -1 marks a register the family lacks;
    // alarmValue and k4210Comm are checked against -1 before use.
    switch (modelCode & 0xFF00) {
    case 0x1000: // K4210
        return {4,  6,  20, 24, 28, 32, 36, 40, 44, 48, 49, 50,
                53, 57, 58, 59, 60, 61, 62, 24, 28, 2,  77};
    default:
        break;
    }
    if (modelCode == 0x2200 || modelCode == 0x2201) { // V3165
        return {4,  10, 20, 24, -1, 32, 36, 40, 44, 48, 49, 50,
                53, 57, 58, 59, 60, 61, 62, 24, -1, 0,  -1};
    }
    // V3238 and V3338
    return {2,  10, 20, 22, 24, 26, 28, 30, 32, 34, 35, 36,
            39, 41, 42, 43, 44, 45, 46, 16, 18, 4,  -1};
}

LiveModule::LiveModule(const ModuleSetup& setup, std::uint32_t seed)
    : core(setup.modelCode, setup.station, setup.line), layout_(LayoutOf(setup.modelCode)),
      random_(seed) {
    // The version, frame handler and defaults go in before syncCommRegisters, which mirrors the
    // core's station and line into the registers on families that keep them.
    core.setVersion(setup.version);
    core.setSpecialFrameHandler(testsupport::TakeBroadcastSetting);
    setDefaults();
    syncCommRegisters();
}

void LiveModule::setDefaults() {
    // The low bit of the model code marks an RTD model. It selects the input type below and leaves
    // cold-junction compensation off.
    const bool rtd = (core.modelCode() & 1) != 0;
    const auto set = [this](int reg, int value) {
        core.setReg(reg, static_cast<std::int16_t>(value));
    };
    // Channels start within 1 degree of 25. Set points run 80, 100, 120 and so on by channel, and
    // alarm values run 120, 140 and so on.
    for (int ch = 0; ch < layout_.channels; ++ch) {
        temp_[static_cast<std::size_t>(ch)] = kAmbient + noise(1.0);
        set(kTempReg + ch, static_cast<int>(std::lround(temp_[static_cast<std::size_t>(ch)])));
        set(layout_.sv1 + ch, 80 + 20 * ch);
        set(layout_.sv2 + ch, 60);
        if (layout_.alarmValue >= 0) {
            set(layout_.alarmValue + ch, 120 + 20 * ch);
        }
        set(layout_.p + ch, 30);
        set(layout_.i + ch, 240);
        set(layout_.d + ch, 60);
        set(layout_.t + ch, 2);
        set(layout_.bias + ch, 0);
        core.setCoil(kOutputEnableCoil + ch, true);
    }
    set(layout_.inputType, rtd ? 34 : 2); // PT100 or type K
    set(layout_.filter, 2);
    set(layout_.limit, 5);
    set(layout_.cjcBias, 0);
    set(layout_.overTemp, 400);
    set(layout_.hysteresis, 2);
    set(layout_.alarmHysteresis, 2);
    set(layout_.overshoot, 50);
    set(layout_.overshootOff, 0);
    if (layout_.k4210Comm >= 0) {
        for (int ch = 0; ch < 4; ++ch) {
            set(82 + ch, 2); // per-channel input types
        }
    }
    set(layout_.cjc, static_cast<int>(std::lround(cjc_ * 10)));
    // The cold-junction register above holds ten times cjc_, and compensation is switched on only
    // for thermocouple models.
    core.setCoil(kCjcEnableCoil, !rtd);
}

void LiveModule::syncCommRegisters() {
    if (layout_.k4210Comm < 0) {
        return; // the core keeps registers 95..99
    }
    const int base = layout_.k4210Comm;
    core.setReg(base, static_cast<std::int16_t>(core.station()));
    // Register base + 2 is left alone. A line with no code gives -1, which is stored as 0.
    core.setReg(base + 1, static_cast<std::int16_t>(
                              std::max(testsupport::CodeOfBaudRate(core.line().baud), 0)));
    core.setReg(base + 3, static_cast<std::int16_t>(core.responseDelayMs()));
    core.setReg(base + 4,
                static_cast<std::int16_t>(std::max(testsupport::CodeOfFormat(core.line()), 0)));
}

bool LiveModule::autoTuning(int channel) const {
    // A value of -1 means the channel is not tuning; 0 and up counts the milliseconds since the
    // coil was first seen set.
    return tuneElapsedMs_.at(static_cast<std::size_t>(channel)) >= 0;
}

double LiveModule::noise(double amplitude) {
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    return d(random_);
}

void LiveModule::finishAutoTune(int ch) {
    const auto tuned = [this](int reg, int lo, int hi) {
        // Each value is scaled by a random factor between 0.75 and 1.25, kept at least 1, then
        // clamped. Example: P = 30 with a factor of 1.2 becomes 36.
        const double v = core.reg(reg) * (1.0 + noise(0.25));
        core.setReg(reg, clampToReg(std::max(v, 1.0), lo, hi));
    };
    tuned(layout_.p + ch, 1, 1000);
    tuned(layout_.i + ch, 1, 3600);
    tuned(layout_.d + ch, 0, 3600);
    // Clearing the coil lets the master see that tuning has ended; the next advance() then keeps
    // the timer at -1.
    core.setCoil(kAutoTuneCoil + ch, false);
    tuneElapsedMs_[static_cast<std::size_t>(ch)] = -1;
}

void LiveModule::advance(std::chrono::milliseconds dt) {
    const double ms = static_cast<double>(dt.count());
    const double s = ms / 1000.0;
    // The temperature approaches its goal exponentially. With dt = 1000 ms the pull is 1 −
    // e^(−1/8) ≈ 0.12, so a channel covers about 12 % of the gap to its goal per second, whatever
    // step size is used.
    const double pull = 1.0 - std::exp(-s / kHeatTimeConstantS);
    phase_ += s;

    for (int ch = 0; ch < layout_.channels; ++ch) {
        const auto c = static_cast<std::size_t>(ch);
        // Auto-tune: started by the master setting the coil, given up when it clears it.
        const bool tuneCoil = core.coil(kAutoTuneCoil + ch);
        // The first tick with the coil set only starts the count; later ticks add dt until
        // kAutoTuneTime is reached.
        if (tuneCoil && tuneElapsedMs_[c] < 0) {
            tuneElapsedMs_[c] = 0;
        } else if (!tuneCoil) {
            tuneElapsedMs_[c] = -1;
        } else {
            tuneElapsedMs_[c] += ms;
            if (tuneElapsedMs_[c] >= static_cast<double>(kAutoTuneTime.count())) {
                finishAutoTune(ch);
            }
        }

        // One coil switches every channel to its second set point at once.
        const int sp = core.reg((core.coil(kSecondSetPointCoil) ? layout_.sv2 : layout_.sv1) + ch);
        const bool enabled = core.coil(kOutputEnableCoil + ch);
        double goal = enabled ? sp : kAmbient;
        if (enabled && autoTuning(ch)) {
            // Tuning swings the temperature around the set point.
            goal += 12.0 * std::sin(2.0 * std::numbers::pi * phase_ / 3.0);
        }
        temp_[c] += (goal - temp_[c]) * pull + noise(0.4);
        // The register holds the temperature plus the channel's bias, clamped to -300..1800, while
        // temp_ keeps the unbiased value.
        core.setReg(kTempReg + ch, clampToReg(temp_[c] + core.reg(layout_.bias + ch), -300, 1800));
        // The output is on while the channel is below its set point; the noise makes it switch
        // back and forth near the set point.
        core.setCoil(layout_.outputCoil + ch, enabled && temp_[c] + noise(0.8) < sp);
    }

    for (int k = 0; k < layout_.alarmOutputs; ++k) {
        // Alarm outputs beyond the channel count wrap round: with 2 channels and 4 outputs,
        // outputs 2 and 3 follow channels 0 and 1.
        const int ch = k % layout_.channels;
        bool on = false;
        // A family without an alarm-value register, or a limit of 0 or less, keeps the alarm
        // output off.
        if (layout_.alarmValue >= 0) {
            const int limit = core.reg(layout_.alarmValue + ch);
            on = limit > 0 && temp_[static_cast<std::size_t>(ch)] >= limit;
        }
        core.setCoil(layout_.alarmCoil + k, on);
    }

    // The cold junction moves 10 % of the way per step towards 25 ± 1.5 degrees, along a sine with
    // a period of 80π ≈ 251 s.
    cjc_ += (kAmbient + 1.5 * std::sin(phase_ / 40.0) - cjc_) * 0.1 + noise(0.05);
    core.setReg(layout_.cjc, clampToReg(cjc_ * 10.0, -400, 1250));
    // Run on every step so that the mirrored registers follow the core's current station, line and
    // response delay.
    syncCommRegisters();
}

} // namespace ktrf::simtool
