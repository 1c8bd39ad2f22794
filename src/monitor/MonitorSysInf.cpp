#include "monitor/MonitorSysInf.h"

#include "monitor/MonitorFileIo.h"
#include "search/SearchFiles.h"

#include <QCryptographicHash>
#include <optional>

namespace ktrf {

namespace {

std::optional<QByteArray> Fingerprint() {
    const auto bytes = ReadFileStart(SysInfPath());
    if (!bytes) {
        return std::nullopt;
    }
    return QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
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
