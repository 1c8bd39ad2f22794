#include "SystemServices.h"

namespace ktrf::testsupport {

SystemServices::SystemServices() : configHome_(home_.path()), saved_(platform::services()) {
    savedXdg_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome_.toUtf8());
    platform::installSystemServices();
    platform::Services s = platform::services();
    s.messageBoxes = &boxes_;
    platform::installServices(s);
}

SystemServices::~SystemServices() {
    platform::installServices(saved_);
    if (savedXdg_.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", savedXdg_);
    }
}

} // namespace ktrf::testsupport
