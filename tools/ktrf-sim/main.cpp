// ktrf-sim: simulated temperature-control modules on a pseudo-terminal, listed by ktrf's port
// choice under a COM number of their own.

#include "BusOptions.h"
#include "ComLink.h"
#include "FrameCutter.h"
#include "PtyMaster.h"
#include "SimBus.h"
#include "engine/PortList.h"
#include "platform/PortQuery.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <deque>
#include <poll.h>

namespace {

using ktrf::simtool::Clock;
using namespace std::chrono_literals;

// Set only by onSignal and read by the main loop; sig_atomic_t keeps the handler's write a single
// access.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

// Module life advances in fixed steps of this length, whatever the loop's real timing.
constexpr auto kLifeTick = 250ms;

// A reply waiting for its due time; the deque in run() is kept sorted by `due`.
struct Outgoing {
    Clock::time_point due;
    QByteArray bytes;
    ktrf::simtool::LiveModule* from;
};

void say(const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void complain(const QString& line) {
    std::fprintf(stderr, "ktrf-sim: %s\n", line.toLocal8Bit().constData());
}

// The entry the port list shows for COM `number`, as the program's own query gives it.
QString portEntryOf(int number) {
    ktrf::platform::SystemPortQuery query;
    const QString tail = QStringLiteral("(COM%1)").arg(number);
    // Empty when no entry ends with "(COMn)", which run() treats as a failure.
    for (const QString& e : ktrf::PortEntries(query.names())) {
        if (e.endsWith(tail)) {
            return e;
        }
    }
    return {};
}

int run(const ktrf::simtool::BusOptions& options) {
    ktrf::simtool::PtyMaster pty;
    QString error;
    if (!pty.open(error)) {
        complain(error);
        return 1;
    }
    ktrf::simtool::ComLink link;
    if (!link.create(pty.slavePath(), options.comNumber, error)) {
        complain(error);
        return 1;
    }
    const QString entry = portEntryOf(link.number());
    if (entry.isEmpty()) {
        complain(QStringLiteral("the port list does not show %1").arg(link.path()));
        return 1;
    }

    ktrf::simtool::SimBus bus;
    // Seeds run 7919, 15838, 23757, ... so each module gets a different random sequence for its
    // noise.
    std::uint32_t seed = 1;
    for (const auto& setup : options.modules) {
        bus.add(std::make_unique<ktrf::simtool::LiveModule>(setup, seed++ * 7919U));
    }

    say(entry);
    for (const auto& setup : options.modules) {
        say(QStringLiteral("  %1").arg(setup.describe()));
    }
    say(QStringLiteral("Modules on %1 (%2, link %3). Stop with Ctrl+C.")
            .arg(entry, pty.slavePath(), link.path()));

    ktrf::simtool::FrameCutter cutter;
    std::deque<Outgoing> outgoing;
    auto nextTick = Clock::now() + kLifeTick;

    sigset_t waitMask;
    // The wait mask is the current mask minus the three stop signals; main() blocks those signals,
    // so they can only arrive while ppoll() has this mask in place.
    sigprocmask(SIG_SETMASK, nullptr, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGHUP);

    while (!g_stop) {
        // Sleep until the earliest of the next life tick, the cutter's frame deadline and the
        // first reply due.
        auto wake = nextTick;
        if (const auto d = cutter.deadline()) {
            wake = std::min(wake, *d);
        }
        if (!outgoing.empty()) {
            wake = std::min(wake, outgoing.front().due);
        }
        // A deadline already past gives a zero wait, so ppoll() returns at once.
        const auto wait = std::max(Clock::duration::zero(), wake - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        // Splits the wait into seconds and nanoseconds: 1.25 s becomes {1, 250000000}.
        timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        pollfd fd{pty.masterFd(), POLLIN, 0};
        const int r = ppoll(&fd, 1, &ts, &waitMask);
        // EINTR means a stop signal came in during the wait; the g_stop check below handles it.
        if (r < 0 && errno != EINTR) {
            complain(QStringLiteral("poll failed"));
            return 1;
        }
        if (g_stop) {
            break;
        }
        if (r > 0 && (fd.revents & POLLIN)) {
            const QByteArray bytes = pty.readAvailable();
            // The line is read again with every batch, so the frame silence follows the baud rate
            // the program has set at this moment.
            const auto line = pty.line();
            cutter.feed(bytes, Clock::now(),
                        ktrf::simtool::FrameCutter::silenceFor(line.baud, line.bitsPerChar()));
        }
        const auto now = Clock::now();
        // A frame comes out only once the silence after its last byte has passed.
        if (const auto frame = cutter.take(now)) {
            for (auto& reply : bus.onFrame(*frame, pty.line())) {
                Outgoing o{now + reply.delay, reply.bytes, reply.from};
                // upper_bound places a reply after any already due at the same moment, so replies
                // with equal due times go out in the order the bus produced them.
                const auto at = std::upper_bound(
                    outgoing.begin(), outgoing.end(), o.due,
                    [](const Clock::time_point t, const Outgoing& x) { return t < x.due; });
                outgoing.insert(at, std::move(o));
            }
        }
        // replySent() comes after write(), so a station or line change takes effect only once its
        // reply is on the line.
        while (!outgoing.empty() && outgoing.front().due <= Clock::now()) {
            pty.write(outgoing.front().bytes);
            bus.replySent(outgoing.front().from);
            outgoing.pop_front();
        }
        // At most one life step per pass; when the loop has fallen more than a tick behind, the
        // schedule restarts from now instead of running a burst of catch-up steps.
        if (now >= nextTick) {
            bus.advance(kLifeTick);
            nextTick += kLifeTick;
            if (nextTick < now) {
                nextTick = now + kLifeTick;
            }
        }
    }
    link.remove();
    say(QStringLiteral("Stopped; %1 removed.").arg(entry));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Signals are taken only inside the wait, so that a stop never falls between a check and
    // the sleep.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGHUP);
    // The stop signals are blocked before their handlers are installed, so none can be handled
    // outside ppoll().
    sigprocmask(SIG_BLOCK, &block, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // With SIGPIPE ignored, a write to a closed peer fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QString error;
    // The program name is dropped; bad options end with exit code 2 and the usage text on stderr.
    const auto options = ktrf::simtool::ParseBusOptions(app.arguments().mid(1), error);
    if (!options) {
        complain(error);
        std::fputs(ktrf::simtool::UsageText().toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(ktrf::simtool::UsageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    return run(*options);
}
