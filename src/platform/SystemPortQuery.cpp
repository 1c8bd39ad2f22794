/*
 * Builds a table from COM numbers to serial devices, anew on every query, from two sources:
 * symbolic links named comN in a per-user link folder, and the ports Qt reports, numbered by a
 * fixed rule from their kernel names. Links take precedence. A device a link points to keeps the
 * link's number and only takes Qt's description, and a number a link holds is not given to a
 * detected port. The map's ordering by number gives names() its order.
 */
#include "platform/PortQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStandardPaths>
#include <map>

namespace ktrf::platform {

namespace {

struct PortRow {
    QString path;
    QString description;
};

// COM number of a device by its kernel name, 0 when the rule gives it none.
int standardNumber(const QString& name) {
    // Four blocks of 32 numbers: ttyS0 is COM1, ttyUSB0 COM33, ttyACM0 COM65, ttyAMA0 COM97. For
    // example, ttyUSB5 gives 33 + 5 = 38.
    static const QRegularExpression re(QStringLiteral("^tty(S|USB|ACM|AMA)(\\d{1,2})$"));
    const auto m = re.match(name);
    if (!m.hasMatch()) {
        return 0;
    }
    const int k = m.captured(2).toInt();
    // Numbers above 31 would run into the next block.
    if (k > 31) {
        return 0;
    }
    const QString kind = m.captured(1);
    const int base = kind == QLatin1String("S")     ? 1
                     : kind == QLatin1String("USB") ? 33
                     : kind == QLatin1String("ACM") ? 65
                                                    : 97;
    return base + k;
}

std::map<int, PortRow> buildTable() {
    std::map<int, PortRow> table;
    std::map<QString, int> linked; // canonical device path -> number given by a link

    const QDir links(SystemPortQuery::linkFolder());
    static const QRegularExpression linkRe(QStringLiteral("^com(\\d{1,3})$"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo& fi :
         links.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const auto m = linkRe.match(fi.fileName());
        if (!m.hasMatch() || !fi.isSymLink()) {
            continue;
        }
        const int n = m.captured(1).toInt();
        // This resolves the link; it is empty when the target does not exist, so dangling links
        // are skipped.
        const QString target = fi.canonicalFilePath();
        if (n < 1 || n > 255 || target.isEmpty()) {
            continue;
        }
        // Until Qt supplies a description, the row shows the device name without /dev/; for
        // example, /dev/ttyUSB0 shows as ttyUSB0.
        QString shown = target;
        if (shown.startsWith(QLatin1String("/dev/"))) {
            shown.remove(0, 5);
        }
        table[n] = PortRow{target, shown};
        linked[target] = n;
    }

    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // Canonical paths let a detected port be matched with a link that points to it.
        const QString path = QFileInfo(info.systemLocation()).canonicalFilePath();
        const int n = standardNumber(info.portName());
        if (n == 0 || path.isEmpty()) {
            continue;
        }
        const QString description =
            info.description().isEmpty() ? info.portName() : info.description();
        if (auto it = linked.find(path); it != linked.end()) {
            table[it->second].description = description;
            continue;
        }
        // A number a link holds is never replaced by a detected port.
        if (!table.count(n)) {
            table[n] = PortRow{path, description};
        }
    }
    return table;
}

} // namespace

QString SystemPortQuery::linkFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ktrf/dosdevices");
}

QStringList SystemPortQuery::names() {
    QStringList names;
    for (const auto& [n, row] : buildTable()) {
        // For example, row 3 described as ttyS2 gives "ttyS2 (COM3)".
        names << QStringLiteral("%1 (COM%2)").arg(row.description).arg(n);
    }
    return names;
}

QString SystemPortQuery::devicePath(int comNumber) {
    // Each call rebuilds the table, so links and ports are taken as they are now; an unknown
    // number gives an empty path.
    const auto table = buildTable();
    const auto it = table.find(comNumber);
    return it == table.end() ? QString() : it->second.path;
}

} // namespace ktrf::platform
