/*
 * Turns serial device names into "(COMn)" port entries, and reads the port number back from such
 * an entry.
 */
#include "engine/PortList.h"

#include "common/StringHelpers.h"

namespace ktrf {

namespace {
const QString kCom = QStringLiteral("(COM");

bool asciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
} // namespace

QStringList PortEntries(const QStringList& deviceNames) {
    QStringList entries;
    for (const QString& name : deviceNames) {
        if (name.isEmpty()) {
            continue;
        }
        const qsizetype at = name.indexOf(kCom, 0, Qt::CaseInsensitive);
        if (at < 0) {
            continue;
        }
        qsizetype end = at + kCom.size();
        while (end < name.size() && asciiDigit(name.at(end))) {
            ++end;
        }
        // For example, "USB Serial (COM12) x" becomes "USB Serial (COM12)". A "(COM" followed by
        // no digits gives "...(COM)".
        entries << name.left(end) + QLatin1Char(')');
    }
    return entries;
}

std::optional<std::uint8_t> ComPortNumber(const QString& Name) {
    const qsizetype at = Name.lastIndexOf(kCom, -1, Qt::CaseInsensitive);
    if (at < 0) {
        return std::nullopt;
    }
    QString rest = TrimBlanks(Name.mid(at + kCom.size()));
    // Drops the last character, where an entry has its ")": " 7 )" trims to "7 )", then becomes "7
    // ", then "7".
    rest.chop(1);
    rest = TrimBlanks(rest);
    if (!IsDigits(rest)) {
        return std::nullopt;
    }
    // Cap 256 marks any larger number as too big: "(COM300)" gives 256 and so nullopt.
    const auto value = DigitsValue(rest, 256);
    if (value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

} // namespace ktrf
