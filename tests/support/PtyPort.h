#pragma once

#include "SystemServices.h"

#include <QString>
#include <vector>

namespace ktrf::testsupport {

// A real pseudo-terminal behind a COM number of its own (a link in a private link folder),
// with the system back ends installed for the object's lifetime. The far end is master().
class PtyPort {
public:
    // rawSlave: put the terminal into raw mode first, as a peer that opens it without
    // configuring it expects.
    explicit PtyPort(int comNumber, bool rawSlave = false);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // False when the pseudo-terminal or its link could not be made.
    bool ok() const { return !entry_.isEmpty(); }
    // The port entry as the port list shows it, e.g. "pts/3 (COM201)".
    const QString& entry() const { return entry_; }
    const QString& slavePath() const { return slavePath_; }
    int master() const { return master_; }
    int slave() const { return slave_; }

    // The device goes away, as a USB adapter pulled out: both ends this fixture holds close,
    // so the terminal is gone once the program under test lets go of it.
    void unplug();

    // Texts of the message boxes shown so far.
    std::vector<QString>& shown = services_.shown;

private:
    SystemServices services_;
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString linkPath_;
    QString entry_;
};

} // namespace ktrf::testsupport
