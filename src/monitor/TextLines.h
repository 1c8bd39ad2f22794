#pragma once

// Reading the monitor's text files without a text conversion per line: a cursor over the
// bytes that hands out one line at a time, and the whole-number reading the files use.

#include <QByteArrayView>
#include <cstdint>
#include <optional>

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

// Without blanks (spaces) at either end.
QByteArrayView TrimmedBlanks(QByteArrayView text);

// A decimal number with an optional sign and an optional fraction, trimmed of blanks first;
// a fraction rounds half to even. nullopt for anything else or a value outside [low, high].
std::optional<std::int64_t> ReadWholeNumber(QByteArrayView text, std::int64_t low,
                                            std::int64_t high);

} // namespace ktrf
