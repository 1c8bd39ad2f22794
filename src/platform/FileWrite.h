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
// file at that name (a FIFO, a device, a folder) is left alone, and the call fails at once; it
// is looked for again just before the new file takes the name, and is never written into. One
// made at the name in the instant between that last look and the rename is replaced all the
// same: no rename on Linux replaces plain files only.
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes);

// Makes a new file at fileName holding `bytes`, only where nothing has that name, not even a
// link leading nowhere: what has it stays as it is, and the call fails. True only when this
// call made the file, complete.
//
// The text is written whole beside it and then takes the name by a link or by a rename that
// cannot replace, so something that takes the name while this writes, even a moment before
// the end, stays, and nobody sees a part of the text under that name. On a file system that
// can do neither (some FUSE ones), the file is instead made at its name with O_EXCL and
// written there: it still never takes another's place, but until the call returns a reader
// may find it empty or part-written. Should that writing fail, the part-written file is
// removed again if it still has the name; another program's file put there since stays,
// unless it came in the very instant between that check and the removal.
bool CreateWholeFile(const QString& fileName, const QByteArray& bytes);

} // namespace ktrf::platform
