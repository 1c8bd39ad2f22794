#pragma once

#include "BusOptions.h"
#include "ModbusSlaveCore.h"

#include <array>
#include <chrono>
#include <random>

namespace ktrf::simtool {

// A simulated module with a life of its own: besides answering the master it heats its
// channels towards their set points (or lets them cool when the output is disabled), drives
// its output and alarm coils from that, lets its cold-junction reading wander, and finishes an
// auto-tune a few seconds after it was started through coils 40.. with new PID values.
class LiveModule {
public:
    static constexpr std::chrono::milliseconds kAutoTuneTime{5000};

    LiveModule(const ModuleSetup& setup, std::uint32_t seed);

    testsupport::ModbusSlaveCore core;

    void advance(std::chrono::milliseconds dt);
    // After the module has changed its station or line settings.
    void syncCommRegisters();
    int channels() const { return layout_.channels; }
    bool autoTuning(int channel) const;

    // Where the live values and the settings they follow lie in the model's register map.
    struct Layout {
        int channels;
        int cjc;                  // cold-junction temperature in 0.1 degC
        int sv1, sv2, alarmValue; // first register of each per-channel block; -1: none
        int p, i, d, t;
        int inputType, filter, limit, bias, cjcBias, overTemp, hysteresis, alarmHysteresis;
        int overshoot, overshootOff;
        int outputCoil; // first per-channel output state coil
        int alarmCoil;  // first alarm output state coil; -1: none
        int alarmOutputs;
        int k4210Comm; // first of the K4210's station, baud, -, delay, format; -1: none
    };
    static Layout LayoutOf(std::uint16_t modelCode);

    static constexpr int kTempReg = 2;
    static constexpr int kAutoTuneCoil = 40;
    static constexpr int kOutputEnableCoil = 64;
    static constexpr int kSecondSetPointCoil = 78;
    static constexpr int kCjcEnableCoil = 79;

private:
    void setDefaults();
    void finishAutoTune(int ch);
    double noise(double amplitude);

    Layout layout_;
    std::mt19937 random_;
    std::array<double, 4> temp_{};
    std::array<double, 4> tuneElapsedMs_{-1, -1, -1, -1};
    double cjc_ = 25.0;
    double phase_ = 0;
};

} // namespace ktrf::simtool
