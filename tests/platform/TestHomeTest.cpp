// Tests leave the user's own files alone: what Qt keeps for a user (the file dialogs' history
// and column widths in QtProject.conf, caches, the port list's links) lands in the run's own
// home folder while a test program runs.

#include "support/TestHome.h"

#include "platform/PortQuery.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace ktrf::testsupport {
namespace {

bool InFolder(const QString& path, const QString& folder) {
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

TEST(TestRun, QtKeepsNothingInTheUsersOwnFolders) {
    const QString home = TestHome::path();
    EXPECT_FALSE(home.isEmpty());
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const QString userHome = QFile::decodeName(user->pw_dir);

    const QStringList places{
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
        platform::SystemPortQuery::linkFolder(),
        QDir::homePath(),
        qEnvironmentVariable("XDG_CONFIG_HOME"),
        qEnvironmentVariable("XDG_DATA_HOME"),
        qEnvironmentVariable("XDG_STATE_HOME"),
        qEnvironmentVariable("XDG_CACHE_HOME"),
    };
    for (const QString& place : places) {
        EXPECT_TRUE(InFolder(place, home)) << place.toStdString();
        // A temporary folder may itself lie in the user's home; it is the run's own all the same.
        if (!InFolder(home, userHome)) {
            EXPECT_FALSE(InFolder(place, userHome)) << place.toStdString();
        }
    }
}

} // namespace
} // namespace ktrf::testsupport
