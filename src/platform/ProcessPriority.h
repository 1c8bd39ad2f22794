#pragma once

namespace ktrf::platform {

// Stands in for raising the process to the high priority class. Best effort: a process that
// is not allowed to raise its priority carries on at the one it has.
class ProcessPriority {
public:
    virtual ~ProcessPriority() = default;
    virtual void raiseToHigh() = 0;
};

class SystemProcessPriority final : public ProcessPriority {
public:
    void raiseToHigh() override;

private:
    bool raised_ = false;
};

} // namespace ktrf::platform
