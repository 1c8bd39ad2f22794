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

} // namespace ktrf::platform
