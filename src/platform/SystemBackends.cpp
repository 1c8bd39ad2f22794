#include "platform/MessageLoop.h"
#include "platform/PerfCounter.h"
#include "platform/ProcessPriority.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <chrono>
#include <sys/resource.h>

namespace ktrf::platform {

std::uint64_t SystemPerfCounter::count() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<std::uint64_t>(ns) / 100U;
}

void SystemProcessPriority::raiseToHigh() {
    if (raised_) {
        return;
    }
    raised_ = true;
    // The high priority class; without the privilege to raise it the process keeps its own.
    (void)setpriority(PRIO_PROCESS, 0, -10);
}

QString SystemProgramDir::path() const {
    return QCoreApplication::applicationDirPath();
}

void SystemMessageLoop::doEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SystemProgramEnd::endProgram() {
    if (ended_) {
        return;
    }
    ended_ = true;
    // Leaves every running event loop, nested ones (message boxes) included.
    QCoreApplication::exit(0);
}

} // namespace ktrf::platform
