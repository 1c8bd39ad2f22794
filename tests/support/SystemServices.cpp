#include "SystemServices.h"

#include <QStandardPaths>

namespace ktrf::testsupport {

SystemServices::SystemServices()
    : configHome_(home_.path()), saved_(platform::services()),
      savedTestMode_(QStandardPaths::isTestModeEnabled()) {
    savedXdg_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome_.toUtf8());
    // The port list finds its links under XDG_CONFIG_HOME, where the simulator program (a
    // process of its own) makes them; Qt's test mode would look elsewhere.
    QStandardPaths::setTestModeEnabled(false);
    platform::installSystemServices();
    platform::Services s = platform::services();
    s.messageBoxes = &boxes_;
    platform::installServices(s);
}

SystemServices::~SystemServices() {
    platform::installServices(saved_);
    QStandardPaths::setTestModeEnabled(savedTestMode_);
    if (savedXdg_.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", savedXdg_);
    }
}

} // namespace ktrf::testsupport
