#include "monitor/MonitorListFile.h"

#include "monitor/MonitorFileIo.h"
#include "monitor/MonitorItems.h"
#include "monitor/TextLines.h"
#include "platform/FileWrite.h"
#include "platform/PlainFile.h"
#include "platform/Services.h"

#include <QBuffer>
#include <QFile>
#include <QListWidget>

namespace ktrf {

namespace {

// A line holding a valid item is its key, the separator and at most six characters; blanks
// may stand round the item, but not this many. A longer item line is refused once this much
// of it has been read, however long it is.
constexpr qsizetype kListLineLimit = 4096;

} // namespace

MonitorListRead ReadMonitorList(QIODevice& device) {
    MonitorListRead out;
    DeviceLineReader lines(device, kListLineLimit, kMonitorFileReadLimit);
    QByteArray line;
    bool cut = false;
    if (!lines.next(line, cut) || !lines.next(line, cut)) {
        return out;
    }
    out.started = true;
    while (cut || line != QByteArrayView("[End]")) {
        const qsizetype p = line.indexOf(']') + 1; // 1-based, 0 when there is none
        // The "]" and one character after it must be there to take a value from.
        if (!cut && p + 1 > line.size()) {
            return out;
        }
        const QByteArrayView key = QByteArrayView(line).first(p);
        const bool d = key == QByteArrayView("[DReg]");
        QStringList* list = d                                 ? &out.dItems
                            : key == QByteArrayView("[MReg]") ? &out.mItems
                                                              : nullptr;
        if (list) {
            if (list->size() >= kMaxListItems) {
                return out;
            }
            // Anything but a register or coil of this list is refused with the whole file:
            // no list ever holds an item that names nothing.
            const QString item =
                cut ? QString()
                    : QString::fromLatin1(TrimmedBlanks(QByteArrayView(line).sliced(p + 1)));
            if (!ItemNumber(item, d ? u'D' : u'M')) {
                return {};
            }
            *list << item;
        }
        if (!lines.next(line, cut)) {
            return out;
        }
    }
    out.ok = true;
    return out;
}

MonitorListRead ReadMonitorList(QByteArrayView bytes) {
    QBuffer buffer;
    buffer.setData(QByteArray::fromRawData(bytes.data(), bytes.size()));
    buffer.open(QIODevice::ReadOnly);
    return ReadMonitorList(buffer);
}

QByteArray MonitorListText(const QStringList& dItems, const QStringList& mItems) {
    QByteArray text;
    const auto put = [&text](const QString& s) {
        text += s.toLatin1();
        text += "\r\n";
    };
    put(QStringLiteral("[dms]"));
    put(QStringLiteral("[Version]:1.0.0"));
    for (const QString& item : dItems) {
        put(QStringLiteral("[DReg]:") + item);
    }
    for (const QString& item : mItems) {
        put(QStringLiteral("[MReg]:") + item);
    }
    put(QStringLiteral("[End]"));
    return text;
}

bool SaveMonitorList(const QListWidget* DList, const QListWidget* MList, const QString& FileName) {
    if (platform::WriteWholeFile(FileName, MonitorListText(ListItems(DList), ListItems(MList)))) {
        return true;
    }
    platform::ShowMessage(QStringLiteral("保存失败！    "), QStringLiteral("错误提示"), true);
    return false;
}

bool LoadMonitorList(QListWidget* DList, QListWidget* MList, const QString& FileName) {
    // The lists change in one step, with no message loop between lines: nothing else can act
    // on them half-filled.
    MonitorListRead read;
    QFile file;
    // The size of the file opened, not of whatever has the name by now.
    if (platform::OpenPlainFile(file, FileName, QIODevice::ReadOnly) &&
        file.size() <= kMaxMonitorListBytes) {
        read = ReadMonitorList(file);
    }
    if (read.started) {
        DList->clear();
        MList->clear();
        DList->addItems(read.dItems);
        MList->addItems(read.mItems);
    }
    if (read.ok) {
        return true;
    }
    platform::ShowMessage(QStringLiteral("打开文件失败！    "), QStringLiteral("错误提示"), true);
    return false;
}

} // namespace ktrf
