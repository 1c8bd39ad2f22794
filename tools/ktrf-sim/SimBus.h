#pragma once

#include "LiveModule.h"
#include "PtyMaster.h"

#include <QByteArray>
#include <chrono>
#include <memory>
#include <vector>

namespace ktrf::simtool {

// The modules on the pseudo-terminal's line, without the I/O: a frame from the program goes
// to every module that hears the line as the program has set it, and comes back as the
// replies to send. Modules that answer one frame (a broadcast setting frame, or two modules at
// one station) answer at once, and their replies run into each other as on a real bus.
class SimBus {
public:
    struct Reply {
        std::chrono::milliseconds delay; // the module's response delay
        QByteArray bytes;
        LiveModule* from;
    };

    void add(std::unique_ptr<LiveModule> module) { modules_.push_back(std::move(module)); }
    const std::vector<std::unique_ptr<LiveModule>>& modules() const { return modules_; }

    std::vector<Reply> onFrame(const QByteArray& frame, const PtyLine& line);
    // Once a reply has left, the module that sent it takes the change of station or line
    // settings it had been asked for.
    void replySent(LiveModule* from);
    void advance(std::chrono::milliseconds dt);

private:
    std::vector<std::unique_ptr<LiveModule>> modules_;
};

} // namespace ktrf::simtool
