/*
 * Hands each frame to every module whose baud rate matches the program's line and returns their
 * replies with each module's response delay. A module's pending station or line change is applied
 * after its reply has been sent, or straight away when it took the frame without replying.
 */
#include "SimBus.h"

namespace ktrf::simtool {

std::vector<SimBus::Reply> SimBus::onFrame(const QByteArray& frame, const PtyLine& line) {
    std::vector<Reply> replies;
    for (const auto& m : modules_) {
        if (!line.reaches(m->core.line())) {
            continue;
        }
        const auto reply = m->core.answer(frame);
        if (reply) {
            replies.push_back(
                {std::chrono::milliseconds(m->core.responseDelayMs()), *reply, m.get()});
        } else if (m->core.pendingChange()) {
            replySent(m.get());
        }
    }
    return replies;
}

void SimBus::replySent(LiveModule* from) {
    if (from && from->core.pendingChange()) {
        from->core.applyPendingChange();
        from->syncCommRegisters();
    }
}

void SimBus::advance(std::chrono::milliseconds dt) {
    for (const auto& m : modules_) {
        m->advance(dt);
    }
}

} // namespace ktrf::simtool
