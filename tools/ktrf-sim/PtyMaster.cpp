/*
 * Opens a pseudo-terminal pair and keeps both descriptors until destruction, then moves bytes
 * through the non-blocking master side and reads back the line settings the program has put on its
 * end. open() must succeed before masterFd(), line(), readAvailable() or write() have a descriptor
 * to work on. The destructor closes whichever of the two descriptors open() obtained.
 */
#include "PtyMaster.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ktrf::simtool {

namespace {

// Turns a termios speed constant into bits per second; any speed outside these eight gives 0,
// which reaches() never matches.
int baudOfSpeed(speed_t s) {
    switch (s) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

} // namespace

// A baud of 0 (an unknown speed or a failed tcgetattr) reaches no module, even one whose own baud
// were 0.
bool PtyLine::reaches(const platform::LineSettings& module) const {
    return baud != 0 && baud == module.baud;
}

// Start bit, eight data bits, a parity bit when the odd flag is left, then one or two stop bits:
// "n,8,1" gives 10, the odd flag with two stop bits gives 12.
double PtyLine::bitsPerChar() const {
    return 1.0 + 8.0 + (oddParity ? 1.0 : 0.0) + (twoStopBits ? 2.0 : 1.0);
}

PtyMaster::~PtyMaster() {
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

bool PtyMaster::open(QString& error) {
    char name[256] = {};
    // On success `name` holds the slave device path; no settings are passed here, they are set
    // below on the slave side.
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        error = QStringLiteral("cannot open a pseudo-terminal: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Only the master is made non-blocking, so readAvailable() can drain it and stop when nothing
    // is left instead of waiting.
    slavePath_ = QString::fromLocal8Bit(name);
    (void)::fcntl(master_, F_SETFD, FD_CLOEXEC);
    (void)::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    (void)::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Raw from the start: a reply that arrives while the program has its end closed must not
    // be echoed back as if the program had sent it.
    termios tio{};
    if (tcgetattr(slave_, &tio) == 0) {
        cfmakeraw(&tio);
        // 9600 is only the starting rate; line() later reports whatever the program has set since.
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        (void)tcsetattr(slave_, TCSANOW, &tio);
    }
    return true;
}

PtyLine PtyMaster::line() const {
    PtyLine l;
    termios tio{};
    // When the settings cannot be read the default line comes back with baud 0, so no module hears
    // the frame.
    if (tcgetattr(master_, &tio) != 0) {
        return l;
    }
    l.baud = baudOfSpeed(cfgetospeed(&tio));
    l.twoStopBits = (tio.c_cflag & CSTOPB) != 0;
    l.oddParity = (tio.c_cflag & PARODD) != 0;
    return l;
}

// Reads in 512-byte pieces until read() returns 0 or fails with anything but EINTR; on the
// non-blocking master that includes the "would block" error, which ends the loop once the queue is
// empty.
QByteArray PtyMaster::readAvailable() {
    QByteArray all;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            all.append(buf, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
    return all;
}

// Loops over partial writes and retries after EINTR; any other failure or a zero-byte write drops
// the rest of the bytes.
void PtyMaster::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done,
                                  static_cast<std::size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A full input queue on the program's side: what it has not read is lost, as on
            // a line nobody listens to.
            break;
        }
    }
}

} // namespace ktrf::simtool
