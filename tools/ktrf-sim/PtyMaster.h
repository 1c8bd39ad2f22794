#pragma once

#include "platform/LineSettings.h"

#include <QByteArray>
#include <QString>

namespace ktrf::simtool {

// What the simulator can tell of the line settings the program gave its end of the
// pseudo-terminal. The kernel keeps the baud rate and the stop-bit flag of a pseudo-terminal,
// but clears the parity-enable flag and forces eight data bits, so neither parity nor data
// bits can be seen. (Qt Serial Port, which the program uses, refuses parity on a
// pseudo-terminal anyway: there the program can only use "n,8,1" and "n,8,2".)
struct PtyLine {
    int baud = 0; // 0: a rate that no module uses
    bool twoStopBits = false;
    bool oddParity = false; // the odd flag the kernel leaves; counts for the character time only

    // Whether a module set to `module` hears the program: the baud rate must match. As on the
    // simulated line a receiver checks the first stop bit only, so the stop-bit count does not
    // matter; the parity cannot be seen.
    bool reaches(const platform::LineSettings& module) const;
    // The bits one character takes, for the frame silence.
    double bitsPerChar() const;
};

// The simulator's end of a pseudo-terminal: the master side, plus a descriptor of the slave
// side held open for the whole run so that the program's opening and closing of its end
// never hangs the line up.
class PtyMaster {
public:
    PtyMaster() = default;
    ~PtyMaster();
    PtyMaster(const PtyMaster&) = delete;
    PtyMaster& operator=(const PtyMaster&) = delete;

    // False with `error` set when no pseudo-terminal can be had.
    bool open(QString& error);
    int masterFd() const { return master_; }
    // The device the program opens, e.g. /dev/pts/3.
    const QString& slavePath() const { return slavePath_; }

    PtyLine line() const;
    // Everything the program has written so far (empty when nothing is waiting).
    QByteArray readAvailable();
    void write(const QByteArray& bytes);

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

} // namespace ktrf::simtool
