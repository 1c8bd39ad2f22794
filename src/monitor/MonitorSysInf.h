#pragma once

// SysInf.dat as the monitor program keeps it. The search program shares the file, so the
// monitor writes it back only when it read the file whole at load and the file on disk is
// still the one it read (or last wrote): settings saved meanwhile by the other program are
// never overwritten, and a half-read file is never written back with defaults. Where there was
// no file at the load there is nothing to protect: the monitor creates it, unless someone else
// has meanwhile.

#include "platform/FileWrite.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>

namespace ktrf {

class MonitorSysInf {
public:
    // How a missing file is made: it takes the name only where nothing has it, else fails.
    using CreateFile = std::function<bool(const QString& fileName, const QByteArray& bytes)>;

    explicit MonitorSysInf(CreateFile createFile = platform::CreateWholeFile)
        : createFile_(std::move(createFile)) {}

    // LoadSysInf, noting what was read.
    void Load();
    // SaveSysInf when the file is still the one read or last written; where there was none,
    // creates it unless someone else has. Silent either way.
    void Save();

private:
    enum class OnDisk {
        // Not read whole, or changed by someone else: never written in this run.
        NotOurs,
        // The file read or last written; fingerprint_ tells it from another.
        Known,
        // No file, as at the load.
        None,
    };
    CreateFile createFile_;
    OnDisk onDisk_ = OnDisk::NotOurs;
    QByteArray fingerprint_;
};

} // namespace ktrf
