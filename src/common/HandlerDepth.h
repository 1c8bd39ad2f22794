#pragma once

namespace ktrf {

// Counts how deep a window's own handlers are on the stack, for the whole scope: a window
// must not be destroyed while the count is above zero, since a handler that let the message
// loop run is still to return into it.
class HandlerDepth {
public:
    explicit HandlerDepth(int& depth) : depth_(depth) { ++depth_; }
    ~HandlerDepth() { --depth_; }
    HandlerDepth(const HandlerDepth&) = delete;
    HandlerDepth& operator=(const HandlerDepth&) = delete;

private:
    int& depth_;
};

} // namespace ktrf
