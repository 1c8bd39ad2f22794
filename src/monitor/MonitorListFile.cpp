#include "monitor/MonitorListFile.h"

#include "monitor/MonitorFileIo.h"
#include "monitor/MonitorItems.h"
#include "monitor/TextLines.h"
#include "platform/FileWrite.h"
#include "platform/Services.h"

#include <QListWidget>

namespace ktrf {

MonitorListRead ReadMonitorList(QByteArrayView bytes) {
    MonitorListRead out;
    LineCursor lines(bytes);
    QByteArrayView line;
    if (!lines.next(line) || !lines.next(line)) {
        return out;
    }
    out.started = true;
    while (line != QByteArrayView("[End]")) {
        const qsizetype p = line.indexOf(']') + 1; // 1-based, 0 when there is none
        // The "]" and one character after it must be there to take a value from.
        if (p + 1 > line.size()) {
            return out;
        }
        const QByteArrayView key = line.first(p);
        QStringList* list = key == QByteArrayView("[DReg]")   ? &out.dItems
                            : key == QByteArrayView("[MReg]") ? &out.mItems
                                                              : nullptr;
        if (list) {
            if (list->size() >= kMaxListItems) {
                return out;
            }
            *list << QString::fromLatin1(TrimmedBlanks(line.sliced(p + 1)));
        }
        if (!lines.next(line)) {
            return out;
        }
    }
    out.ok = true;
    return out;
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
    const auto bytes = ReadFileStart(FileName);
    // The lists change in one step, with no message loop between lines: nothing else can act
    // on them half-filled.
    MonitorListRead read;
    if (bytes) {
        read = ReadMonitorList(*bytes);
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
