#pragma once

#include <QByteArray>
#include <chrono>
#include <optional>

namespace ktrf::simtool {

using Clock = std::chrono::steady_clock;

// Cuts the byte stream from the master into RTU frames: a frame ends when the line has been
// silent for 3.5 character times. A pseudo-terminal hands bytes over in chunks with no wire
// timing, so the silence never counts as shorter than a floor of a few milliseconds.
class FrameCutter {
public:
    static constexpr std::chrono::microseconds kMinSilence{4000};

    // Character time of the line the next bytes arrive on (start, data, parity, stop bits).
    static std::chrono::microseconds silenceFor(int baud, double bitsPerChar);

    void feed(const QByteArray& bytes, Clock::time_point now, std::chrono::microseconds silence);
    // When the frame being gathered ends if nothing more arrives; nullopt when none is.
    std::optional<Clock::time_point> deadline() const;
    // The frame gathered so far once its silence has passed.
    std::optional<QByteArray> take(Clock::time_point now);
    bool gathering() const { return !pending_.isEmpty(); }

private:
    QByteArray pending_;
    Clock::time_point last_{};
    std::chrono::microseconds silence_{kMinSilence};
};

} // namespace ktrf::simtool
