#include "monitor/MonitorSysInf.h"

#include "monitor/MonitorFileIo.h"
#include "platform/PlainFile.h"
#include "search/SearchFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <optional>

namespace ktrf {

namespace {

// What tells the file from another: its size, and as much of it as the settings reader ever
// reads. Whatever another program saves there differs in those; more would only cost time on
// a huge file.
std::optional<QByteArray> Fingerprint() {
    QFile file;
    if (!platform::OpenPlainFile(file, SysInfPath(), QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray start = file.read(kSysInfReadLimit);
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(file.size()));
    hash.addData(start);
    return hash.result();
}

} // namespace

void MonitorSysInf::Load() {
    // Told apart from a file that exists but cannot be read, which is not written over.
    const bool noneBefore = NothingAt(SysInfPath());
    const auto before = Fingerprint();
    const bool whole = LoadSysInf();
    const auto after = Fingerprint();
    fingerprint_.clear();
    if (whole && before && after && *before == *after) {
        // A file that changed while it was read was not read whole either.
        onDisk_ = OnDisk::Known;
        fingerprint_ = *after;
    } else if (noneBefore && NothingAt(SysInfPath())) {
        onDisk_ = OnDisk::None;
    } else {
        onDisk_ = OnDisk::NotOurs;
    }
}

void MonitorSysInf::Save() {
    switch (onDisk_) {
    case OnDisk::NotOurs:
        return;
    case OnDisk::Known: {
        const auto now = Fingerprint();
        if (!now || *now != fingerprint_) {
            // Someone else wrote it since: theirs stays, for the rest of the run.
            onDisk_ = OnDisk::NotOurs;
            return;
        }
        SaveSysInf();
        break;
    }
    case OnDisk::None:
        // Taking the name fails where someone else created the file since, however late.
        if (!createFile_(SysInfPath(), SysInfText())) {
            if (!NothingAt(SysInfPath())) {
                onDisk_ = OnDisk::NotOurs;
            }
            return;
        }
        break;
    }
    const auto written = Fingerprint();
    if (written) {
        onDisk_ = OnDisk::Known;
        fingerprint_ = *written;
    } else if (onDisk_ != OnDisk::None || !NothingAt(SysInfPath())) {
        // Where a failed write left no file there still is none; a file that cannot be read
        // back is not known to be ours.
        onDisk_ = OnDisk::NotOurs;
        fingerprint_.clear();
    }
}

} // namespace ktrf
