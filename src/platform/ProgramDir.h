#pragma once

#include <QString>

namespace ktrf::platform {

// The folder that holds the program itself (where SysInf.dat lives).
class ProgramDir {
public:
    virtual ~ProgramDir() = default;
    virtual QString path() const = 0;
};

class SystemProgramDir final : public ProgramDir {
public:
    QString path() const override;
};

} // namespace ktrf::platform
