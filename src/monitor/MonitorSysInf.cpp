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
    const auto before = Fingerprint();
    const bool whole = LoadSysInf();
    const auto after = Fingerprint();
    // A file that changed while it was read was not read whole either.
    mayWrite_ = whole && before && after && *before == *after;
    fingerprint_ = mayWrite_ ? *after : QByteArray();
}

void MonitorSysInf::Save() {
    if (!mayWrite_) {
        return;
    }
    const auto now = Fingerprint();
    if (!now || *now != fingerprint_) {
        // Someone else wrote it since: theirs stays, for the rest of the run.
        mayWrite_ = false;
        return;
    }
    SaveSysInf();
    const auto written = Fingerprint();
    mayWrite_ = written.has_value();
    fingerprint_ = written.value_or(QByteArray());
}

} // namespace ktrf
