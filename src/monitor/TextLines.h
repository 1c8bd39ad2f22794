#pragma once

// Reading the monitor's text files without a text conversion per line: a cursor over the
// bytes that hands out one line at a time, and the whole-number reading the files use.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

class QIODevice;

namespace ktrf {

// Lines end at CR LF, LF or a lone CR; a last line without a line end counts.
class LineCursor {
public:
    explicit LineCursor(QByteArrayView bytes) : rest_(bytes) {}
    // The next line, without its line end; false at the end of the bytes.
    bool next(QByteArrayView& line);

private:
    QByteArrayView rest_;
    bool done_ = false;
};

// The lines of a device as LineCursor gives them, read a piece at a time, so that a huge line
// costs no more memory than `lineLimit`: a longer line is handed out cut to its first
// `lineLimit` bytes, and the rest of it is passed over unread when the next line is asked
// for. Nothing beyond the first `readLimit` bytes of the device is read.
class DeviceLineReader {
public:
    DeviceLineReader(QIODevice& device, qsizetype lineLimit, qint64 readLimit)
        : device_(device), lineLimit_(lineLimit), readLimit_(readLimit) {}
    // The next line without its line end, and whether it was cut; false at the end of the
    // device, at the read limit, or on a read error.
    bool next(QByteArray& line, bool& cut);
    // A read from the device failed.
    bool failed() const { return failed_; }

private:
    bool fill();
    // Past the line end that starts at the current position (CR LF, LF or a lone CR).
    void passLineEnd();
    // Past the rest of a cut line and its line end; false when the device ends first.
    bool passRestOfLine();

    QIODevice& device_;
    const qsizetype lineLimit_;
    const qint64 readLimit_;
    qint64 readSoFar_ = 0;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool inCutLine_ = false;
    bool failed_ = false;
};

// Without blanks (spaces) at either end.
QByteArrayView TrimmedBlanks(QByteArrayView text);

// A decimal number with an optional sign and an optional fraction, trimmed of blanks first;
// a fraction rounds half to even. nullopt for anything else or a value outside [low, high].
std::optional<std::int64_t> ReadWholeNumber(QByteArrayView text, std::int64_t low,
                                            std::int64_t high);

} // namespace ktrf
