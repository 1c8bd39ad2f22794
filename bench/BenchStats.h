#pragma once

// Figures and command-line handling the benchmarks share, so that their numbers are taken the
// same way and stay comparable.

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace ktrf::bench {

using Clock = std::chrono::steady_clock;

// The benchmarks measure the program, not a display server: windows paint offscreen unless the
// caller asked for a platform.
inline void PreferOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// The run time from the first argument; not a positive number when the argument is not one.
inline double SecondsArgument(int argc, char** argv, double fallback) {
    return argc > 1 ? std::atof(argv[1]) : fallback;
}

// Processor time, user and system, of the process (RUSAGE_SELF) or the calling thread
// (RUSAGE_THREAD).
inline double CpuSeconds(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The nearest-rank percentile (q in 0..1); 0 for no samples.
inline double Percentile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace ktrf::bench
