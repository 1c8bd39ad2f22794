#pragma once

// SysInf.dat as the monitor program keeps it. The search program shares the file, so the
// monitor writes it back only when it read the file whole at load and the file on disk is
// still the one it read (or last wrote): settings saved meanwhile by the other program are
// never overwritten, and a half-read file is never written back with defaults.

#include <QByteArray>

namespace ktrf {

class MonitorSysInf {
public:
    // LoadSysInf, noting what was read.
    void Load();
    // SaveSysInf when the file is still the one read or last written; silent either way.
    void Save();
    bool mayWrite() const { return mayWrite_; }

private:
    bool mayWrite_ = false;
    QByteArray fingerprint_;
};

} // namespace ktrf
