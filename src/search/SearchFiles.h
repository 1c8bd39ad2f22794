#pragma once

// The search settings file SysInf.dat in the program's own folder, and the error text the
// search shows when it has nothing to search with.

#include <QByteArray>
#include <QString>

namespace ktrf {

// Text of the error window for a search without a baud rate or data format; set with the
// language on the start window, empty until then.
inline QString FindErrMsg;

// Written after "[COM]:" in SysInf.dat. Nothing assigns it, so that line ends at the colon.
inline QString ComSaved;

// LoadSysInf reads no further into the file than this. A settings file is 13 lines of a few
// hundred bytes in all; even at the line limit (64 KiB) each they take less. A file of short
// lines that goes on beyond this ends the reading here instead of holding the window while all
// of it is read.
inline constexpr qint64 kSysInfReadLimit = qint64{1} << 20;

// The full path of SysInf.dat in the program's folder.
QString SysInfPath();

// SearchSettings (and ComSaved) as SysInf.dat holds them: 13 lines ending in CR LF.
QByteArray SysInfText();

// Writes SysInfText() to SysInf.dat with WriteWholeFile. The new text goes to a temporary file
// beside the old one, which is replaced only once the new one is complete, so a failed write
// leaves the previous settings intact; in a folder where no temporary file can be made, a
// writable file is written in place. Something other than a plain file there is never written
// into, and is left where it stands unless it was made there in the instant before the new
// file takes the name (WriteWholeFile says why). Failures are silent.
void SaveSysInf();

// Reads SysInf.dat into SearchSettings up to its "[End]" line. Reading stops silently at the
// first line it cannot take (no file or no plain file, an empty line, a value that is not a
// number or does not fit its field, a line longer than any settings line, end of file, a line
// that runs past kSysInfReadLimit); what was read until then stays, the rest keeps its value.
// The file is read as a stream, so what follows "[End]" is never read, however large. True
// when the reading reached "[End]".
bool LoadSysInf();

} // namespace ktrf
