#pragma once

namespace ktrf::platform {

// "Let the message loop run": pending timer ticks, receive events and clicks are handled
// before the call returns. Callers must look at their state again afterwards.
class MessageLoop {
public:
    virtual ~MessageLoop() = default;
    virtual void doEvents() = 0;
};

class SystemMessageLoop final : public MessageLoop {
public:
    void doEvents() override;
};

} // namespace ktrf::platform
