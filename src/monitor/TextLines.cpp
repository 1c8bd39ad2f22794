/*
 * Splits bytes into lines and reads whole numbers from text without converting it to strings.
 * LineCursor walks a view already in memory, shrinking rest_ past each line it hands out.
 * DeviceLineReader does the same over a device in pieces of at most 64 KiB: fill replaces buffer_
 * and resets pos_, and inCutLine_ carries a cut line over into the next call. ReadWholeNumber
 * trims blanks, then reads sign, digits and a rounded fraction.
 */
#include "monitor/TextLines.h"

#include <QIODevice>
#include <algorithm>

namespace ktrf {

// Example: "a\r\nb" gives "a", then "b", then false; "a\n" gives "a" and then false, so a final
// line end adds no empty line.
bool LineCursor::next(QByteArrayView& line) {
    if (done_ || rest_.isEmpty()) {
        done_ = true;
        return false;
    }
    const char* data = rest_.data();
    const qsizetype n = rest_.size();
    qsizetype i = 0;
    while (i < n && data[i] != '\r' && data[i] != '\n') {
        ++i;
    }
    line = rest_.first(i);
    if (i == n) {
        rest_ = {};
        return true;
    }
    qsizetype skip = 1;
    // A CR counts together with an LF right after it; otherwise either byte ends the line alone.
    if (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') {
        skip = 2;
    }
    rest_ = rest_.sliced(i + skip);
    return true;
}

namespace {

constexpr qint64 kReadPiece = 64 * 1024;

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

bool DeviceLineReader::fill() {
    if (failed_ || readSoFar_ >= readLimit_) {
        return false;
    }
    // A file says how much is left: a small one takes no more than it holds.
    const qint64 left = device_.isSequential() ? kReadPiece : device_.bytesAvailable();
    // The piece is the smallest of 64 KiB, what the read limit still allows and, for a file, what
    // it holds; zero means nothing is left.
    buffer_.resize(std::min({kReadPiece, readLimit_ - readSoFar_, left}));
    pos_ = 0;
    if (buffer_.isEmpty()) {
        return false;
    }
    const qint64 got = device_.read(buffer_.data(), buffer_.size());
    if (got < 0) {
        failed_ = true;
    }
    buffer_.resize(std::max<qint64>(got, 0));
    readSoFar_ += buffer_.size();
    return !buffer_.isEmpty();
}

void DeviceLineReader::passLineEnd() {
    const char end = buffer_[pos_++];
    // A CR at the end of a piece looks into the next piece for its LF; fill resets pos_ to 0, so
    // buffer_[pos_] is that piece's first byte.
    if (end == '\r' && (pos_ < buffer_.size() || fill()) && buffer_[pos_] == '\n') {
        ++pos_;
    }
}

bool DeviceLineReader::passRestOfLine() {
    for (;;) {
        if (pos_ == buffer_.size() && !fill()) {
            return false;
        }
        const char* data = buffer_.constData();
        while (pos_ < buffer_.size() && !IsLineEnd(data[pos_])) {
            ++pos_;
        }
        if (pos_ < buffer_.size()) {
            passLineEnd();
            return true;
        }
    }
}

bool DeviceLineReader::next(QByteArray& line, bool& cut) {
    line.clear();
    cut = false;
    if (inCutLine_) {
        inCutLine_ = false;
        if (!passRestOfLine()) {
            return false;
        }
    }
    bool any = false;
    for (;;) {
        if (pos_ == buffer_.size() && !fill()) {
            return any; // a last line without a line end counts
        }
        any = true;
        const char* data = buffer_.constData();
        qsizetype end = pos_;
        while (end < buffer_.size() && !IsLineEnd(data[end])) {
            ++end;
        }
        // Example: lineLimit 4 and "abcdef\n": room is 4, "abcd" is handed out cut, and the next
        // call skips "ef\n" first. A line of exactly lineLimit bytes is not cut.
        const qsizetype room = lineLimit_ - line.size();
        if (end - pos_ > room) {
            line.append(data + pos_, room);
            pos_ += room;
            cut = true;
            inCutLine_ = true;
            return true;
        }
        line.append(data + pos_, end - pos_);
        pos_ = end;
        if (pos_ < buffer_.size()) {
            passLineEnd();
            return true;
        }
    }
}

QByteArrayView TrimmedBlanks(QByteArrayView text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == ' ') {
        ++b;
    }
    while (e > b && text[e - 1] == ' ') {
        --e;
    }
    return text.sliced(b, e - b);
}

std::optional<std::int64_t> ReadWholeNumber(QByteArrayView text, std::int64_t low,
                                            std::int64_t high) {
    const QByteArrayView t = TrimmedBlanks(text);
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    // Saturating keeps a long run of digits out of range instead of overflowing.
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    std::int64_t magnitude = 0;
    int digits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
        magnitude = std::min(kCap, magnitude * 10 + (t[i] - '0'));
        ++digits;
        ++i;
    }
    if (i < n && t[i] == '.') {
        ++i;
        const qsizetype fraction = i;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++digits;
            ++i;
        }
        if (i > fraction) {
            // Above, below or exactly one half decides the rounding; exactly one half goes
            // to the even neighbour.
            const char first = t[fraction];
            bool restZero = true;
            for (qsizetype k = fraction + 1; k < i; ++k) {
                restZero = restZero && t[k] == '0';
            }
            // Examples: "2.5" stays 2, "3.5" becomes 4, "2.51" becomes 3; the sign comes
            // afterwards, so "-2.5" gives -2.
            if (first > '5' || (first == '5' && (!restZero || magnitude % 2 == 1))) {
                magnitude = std::min(kCap, magnitude + 1);
            }
        }
    }
    // Fraction digits count, so ".5" reads as 0; no digits at all, or anything left over, gives
    // nullopt.
    if (digits == 0 || i != n) {
        return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace ktrf
