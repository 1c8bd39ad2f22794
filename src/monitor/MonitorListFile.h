#pragma once

// The monitor-list file (".dms"): "[dms]", "[Version]:1.0.0", one "[DReg]:" line per register
// item and one "[MReg]:" line per coil item in list order, "[End]"; lines end in CR LF.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QIODevice;
class QListWidget;

namespace ktrf {

struct MonitorListRead {
    // The items read before the end or the error, as they stand in the file.
    QStringList dItems;
    QStringList mItems;
    // The first two lines were there, so the lists are replaced.
    bool started = false;
    // The file was read up to its "[End]" line.
    bool ok = false;
};

// Reads the lines after the first up to "[End]". It fails on fewer than two lines, a file
// that ends before "[End]", a line too short for its key and separator, and a list that would
// grow beyond kMaxListItems. An item that is not a register (in a "[DReg]" line) or a coil
// (in a "[MReg]" line) as ItemNumber takes it refuses the whole file: nothing is started and
// no item is returned. A huge file or line is not read whole.
MonitorListRead ReadMonitorList(QIODevice& device);
MonitorListRead ReadMonitorList(QByteArrayView bytes);

QByteArray MonitorListText(const QStringList& dItems, const QStringList& mItems);

inline const QString kMonitorListFilter = QStringLiteral("监控配置文件(*.dms) |*.dms");

// Load refuses a larger file before reading any of it. Both lists full, kMaxListItems items
// each at their longest ("[DReg]:D65535"), make 1,966,111 bytes; this is four times that, so
// that a note of some megabytes beside them still loads, and a file picked by mistake,
// however large, fails at once.
inline constexpr qint64 kMaxMonitorListBytes = qint64{8} << 20;

// Writes the two lists to FileName; on failure shows "保存失败！    " and returns false.
bool SaveMonitorList(const QListWidget* DList, const QListWidget* MList, const QString& FileName);

// Replaces the two lists by the items of FileName. On failure the items read before the error
// stay in the lists (none for a refused file, nor for one larger than kMaxMonitorListBytes),
// "打开文件失败！    " is shown and the result is false.
bool LoadMonitorList(QListWidget* DList, QListWidget* MList, const QString& FileName);

} // namespace ktrf
