/*
 * Gathers incoming chunks and releases them together as one frame once the silence given with the
 * latest chunk has passed since that chunk arrived.
 */
#include "FrameCutter.h"

#include <algorithm>
#include <cmath>

namespace ktrf::simtool {

std::chrono::microseconds FrameCutter::silenceFor(int baud, double bitsPerChar) {
    if (baud <= 0) {
        return kMinSilence;
    }
    // At 9600 baud and 10 bits per character, 3.5 × 10 × 1e6 / 9600 rounds up to 3646 µs, which
    // the floor raises to 4000 µs; at 1200 baud the result is 29167 µs.
    const auto us = static_cast<long long>(std::ceil(3.5 * bitsPerChar * 1e6 / baud));
    return std::max(kMinSilence, std::chrono::microseconds(us));
}

void FrameCutter::feed(const QByteArray& bytes, Clock::time_point now,
                       std::chrono::microseconds silence) {
    // An empty chunk neither restarts the silence nor changes its length.
    if (bytes.isEmpty()) {
        return;
    }
    pending_ += bytes;
    last_ = now;
    silence_ = silence;
}

std::optional<Clock::time_point> FrameCutter::deadline() const {
    if (pending_.isEmpty()) {
        return std::nullopt;
    }
    return last_ + silence_;
}

std::optional<QByteArray> FrameCutter::take(Clock::time_point now) {
    if (pending_.isEmpty() || now < last_ + silence_) {
        return std::nullopt;
    }
    QByteArray frame;
    // The swap leaves the buffer empty for the next frame.
    frame.swap(pending_);
    return frame;
}

} // namespace ktrf::simtool
