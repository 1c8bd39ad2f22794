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
// device: the name is looked up once, and the kind is checked on what that found before it
// is opened, so something put at the name meanwhile is never opened. Only where the file
// cannot be opened through /proc (not mounted, for one) is the name opened a second time; a
// device or FIFO put there in that instant is then opened, without waiting and never as the
// controlling terminal, and closed again unread.
bool OpenPlainFile(QFile& file, const QString& fileName, QIODevice::OpenMode mode);

// False when something other than a plain file stands at fileName (links followed); true for
// a plain file, for nothing at all, and where the name cannot be looked at (a write there
// fails on its own).
bool NoSpecialFileAt(const QString& fileName);

} // namespace ktrf::platform
