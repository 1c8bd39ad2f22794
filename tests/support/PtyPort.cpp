#include "PtyPort.h"

#include "engine/PortList.h"
#include "platform/PortQuery.h"

#include <QDir>
#include <QFile>
#include <pty.h>
#include <unistd.h>

namespace ktrf::testsupport {

PtyPort::PtyPort(int comNumber) : saved_(platform::services()) {
    savedXdg_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
    platform::installSystemServices();
    platform::Services s = platform::services();
    s.messageBoxes = &boxes_;
    platform::installServices(s);

    char name[128] = {};
    if (!home_.isValid() || openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        return;
    }
    slavePath_ = QString::fromLatin1(name);
    const QString suffix = QStringLiteral("(COM%1)").arg(comNumber);
    QDir().mkpath(platform::SystemPortQuery::linkFolder());
    if (!QFile::link(slavePath_, platform::SystemPortQuery::linkFolder() +
                                     QStringLiteral("/COM%1").arg(comNumber))) {
        return;
    }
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
    platform::installServices(saved_);
    if (savedXdg_.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", savedXdg_);
    }
}

} // namespace ktrf::testsupport
