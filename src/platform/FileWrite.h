#pragma once

// Writing a file as a whole, for every file the programs save.

#include <QByteArray>
#include <QString>

namespace ktrf::platform {

// Replaces the file with `bytes`. True only when every byte reached the disk. On failure (a
// full disk, a file that may not be written) the old file stays as it was, byte for byte.
//
// The new text goes to a file beside the old one and takes its place once complete. In a
// folder where no new file can be made, an existing file that may be written is overwritten in
// place instead; should that fail, what it held is written back. Something other than a plain
// file at that name (a FIFO, a device, a folder) is left alone, and the call fails at once.
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes);

// Makes a new file at fileName holding `bytes`, only where nothing has that name. Something
// that takes the name while this writes, even a moment before the end, stays as it is and the
// call fails; nobody sees a part of the text under that name. True only when this call made
// the file, complete.
bool CreateWholeFile(const QString& fileName, const QByteArray& bytes);

} // namespace ktrf::platform
