#pragma once

// The programs read and write plain files only. A FIFO, a device, a socket or a folder picked
// in a file dialog, or standing where SysInf.dat belongs, would otherwise stop the whole
// program in open() or read() (a FIFO waits for a writer, a terminal for a line) or hand it
// bytes without end.

#include <QFile>
#include <QString>

namespace ktrf::platform {

// Opens the plain file at fileName (links followed) into `file`, which is not open yet, in
// `mode`: ReadOnly, ReadWrite or WriteOnly, with Unbuffered if wanted. Nothing is created or
// cut. False at once for anything else at that name, without waiting and without opening a
// device. The kind is checked on the opened file, so something put in its place meanwhile is
// refused too.
bool OpenPlainFile(QFile& file, const QString& fileName, QIODevice::OpenMode mode);

// False when something other than a plain file stands at fileName (links followed); true for
// a plain file, for nothing at all, and where the name cannot be looked at (a write there
// fails on its own).
bool NoSpecialFileAt(const QString& fileName);

} // namespace ktrf::platform
