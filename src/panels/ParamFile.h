#pragma once

// The parameter file: a module's whole parameter block (the holding registers and coils of
// the open model's range) as text. The current layout is written; it and an older one are
// read.
//
//   [V]:2.0
//   [D00020]:150        one line per holding register of the range
//   [M00064]:True       one line per coil of the range
//   [END]
//
// Every line ends in CR LF.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QIODevice;

namespace ktrf {

inline constexpr const char* kParamFileFilter = "(*.ini) |*.ini";

// Open refuses a larger file before reading any of it. A model's own file is at most 1,632
// bytes (registers 20..99 and coils 64..79); one holding every register and coil of the
// images, each at its longest ("[D65535]:-32768", "[M65535]:False"), 2,162,704. Far above
// both, so that no file a program wrote is refused, and yet a file picked by mistake, however
// large, fails at once.
inline constexpr qint64 kMaxParamFileBytes = qint64{8} << 20;

// Asks for a file name and writes the range from the images into it. True when written or
// cancelled; false when writing failed, in which case an existing file is left as it was.
bool SaveParamFile();
// Asks for a file name and reads it into the images. True when read to its end or cancelled;
// false when reading failed or the file is larger than kMaxParamFileBytes, in which case the
// images are left as they were.
bool LoadParamFile();

// The number field of a current-layout line (characters 3 to 7, trimmed) when Prefix occurs
// in the line, else "".
QString GetRegNo(const QString& Prefix, const QString& Line);
// The value field (after the ninth character, trimmed) when Prefix occurs in the line, else
// "". Nothing when the line is too short to hold a value field.
std::optional<QString> GetRegValue(const QString& Prefix, const QString& Line);

// The images a file is read into before they are taken over.
struct ParamImages {
    std::array<std::int16_t, 65536> d{};
    std::array<bool, 65536> m{};
};

// The file's text for the range from the images.
QByteArray WriteParamText(const ParamImages& images, int dStart, int dEnd, int mStart, int mEnd);
// Reads a file's text from `in` into `images`, either layout. False at the first error; what
// was stored before it stays in `images`.
bool ReadParamText(QIODevice& in, ParamImages& images);

} // namespace ktrf
