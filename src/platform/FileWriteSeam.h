#pragma once

// The steps of WriteWholeFile and CreateWholeFile that a test has to reach: the system calls
// that give a finished file its name, and the moment before a saved file takes the old one's
// place. The programs use FileWrite.h; this header is for FileWrite.cpp and its tests.

#include <QByteArray>
#include <QString>
#include <functional>

namespace ktrf::platform::seam {

// Each as the system call: 0, or -1 with errno set.
struct NameCalls {
    // link(2)
    int (*link)(const char* from, const char* to);
    // renameat2(2) with RENAME_NOREPLACE
    int (*renameNoReplace)(const char* from, const char* to);
};

// The system's own.
NameCalls SystemNameCalls();

// CreateWholeFile, giving the name through `calls`.
bool CreateWholeFile(const QString& fileName, const QByteArray& bytes, const NameCalls& calls);

// WriteWholeFile, calling `beforeReplacing` once the new text is complete beside the old file,
// just before it would take its place.
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes,
                    const std::function<void()>& beforeReplacing);

} // namespace ktrf::platform::seam
