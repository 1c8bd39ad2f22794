#include "support/TestHome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace ktrf::testsupport {

namespace {
QString g_path;
} // namespace

TestHome::TestHome() : folder_(QDir::tempPath() + QStringLiteral("/ktrf-test-home-XXXXXX")) {
    if (!folder_.isValid()) {
        return;
    }
    const QString home = folder_.path();
    // A display that needs the user's authority file keeps finding it.
    if (qEnvironmentVariableIsEmpty("XAUTHORITY")) {
        const QString authority = QDir::homePath() + QStringLiteral("/.Xauthority");
        if (QFileInfo::exists(authority)) {
            qputenv("XAUTHORITY", QFile::encodeName(authority));
        }
    }
    qputenv("HOME", QFile::encodeName(home));
    const struct {
        const char* variable;
        const char* folder;
    } xdg[] = {{"XDG_CONFIG_HOME", "/.config"},
               {"XDG_DATA_HOME", "/.local/share"},
               {"XDG_STATE_HOME", "/.local/state"},
               {"XDG_CACHE_HOME", "/.cache"}};
    for (const auto& x : xdg) {
        qputenv(x.variable, QFile::encodeName(home + QString::fromLatin1(x.folder)));
    }
    QStandardPaths::setTestModeEnabled(true);
    // Qt settles where settings go at their first use: settled here, so that a fixture that
    // leaves the test mode for a while (SystemServices) cannot move them.
    const QString settings =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    g_path = home;
}

TestHome::~TestHome() {
    g_path.clear();
}

QString TestHome::path() {
    return g_path;
}

} // namespace ktrf::testsupport
