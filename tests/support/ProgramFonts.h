#pragma once

#include <QFont>

namespace ktrf::testsupport {

// The program's own fonts (the ones it sets at start) while it lives; the test's before and after.
class ProgramFonts {
public:
    ProgramFonts();
    ~ProgramFonts();
    ProgramFonts(const ProgramFonts&) = delete;
    ProgramFonts& operator=(const ProgramFonts&) = delete;

private:
    QFont before_;
};

} // namespace ktrf::testsupport
