#include "PtyPort.h"

#include "engine/PortList.h"
#include "platform/PortQuery.h"

#include <QDir>
#include <QFile>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ktrf::testsupport {

PtyPort::PtyPort(int comNumber, bool rawSlave) {
    char name[128] = {};
    if (!services_.ok() || openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        return;
    }
    if (rawSlave) {
        termios raw{};
        if (tcgetattr(slave_, &raw) != 0) {
            return;
        }
        cfmakeraw(&raw);
        if (tcsetattr(slave_, TCSANOW, &raw) != 0) {
            return;
        }
    }
    slavePath_ = QString::fromLatin1(name);
    const QString suffix = QStringLiteral("(COM%1)").arg(comNumber);
    QDir().mkpath(platform::SystemPortQuery::linkFolder());
    const QString link =
        platform::SystemPortQuery::linkFolder() + QStringLiteral("/COM%1").arg(comNumber);
    if (!QFile::link(slavePath_, link)) {
        return;
    }
    linkPath_ = link;
    for (const QString& e : PortEntries(platform::services().ports->names())) {
        if (e.endsWith(suffix)) {
            entry_ = e;
        }
    }
}

PtyPort::~PtyPort() {
    if (master_ >= 0) {
        ::close(master_);
    }
    if (slave_ >= 0) {
        ::close(slave_);
    }
}

void PtyPort::unplug() {
    // A pulled-out adapter leaves no device behind. The link goes too: the terminal's number is
    // free once its ends close, and a pseudo-terminal that another test opens meanwhile may get
    // it; the link would then lead a reopen to that one.
    if (!linkPath_.isEmpty()) {
        QFile::remove(linkPath_);
        linkPath_.clear();
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
}

} // namespace ktrf::testsupport
