#pragma once

// What the fuzz harnesses share besides their input.

#include "platform/LineSettings.h"

#include <QApplication>
#include <QString>
#include <cstdlib>
#include <memory>
#include <string>

namespace ktrf::fuzz {

// A broken property must crash: that is what makes the fuzzer keep the input.
inline void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// The line the harnesses on the simulated line open, and the one their blocks arrive at.
inline const platform::LineSettings kLine =
    *platform::parseLineSettings(QStringLiteral("19200,n,8,1"));

// The application a harness with windows needs, painting offscreen; once per program, since
// its arguments live in statics.
inline std::unique_ptr<QApplication> MakeOffscreenApp(const char* programName) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = {name.data(), nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace ktrf::fuzz
