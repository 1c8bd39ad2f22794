#pragma once

namespace ktrf::platform {

// Ends the program. The caller returns at once; windows are closed and the main loop left
// when control is back in it.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    virtual void endProgram() = 0;
    virtual bool ended() const = 0;
};

class SystemProgramEnd final : public ProgramEnd {
public:
    void endProgram() override;
    bool ended() const override { return ended_; }

private:
    bool ended_ = false;
};

} // namespace ktrf::platform
