// Pictures of the system's message box and file dialog in both languages, for a person to look
// at: not a test (it checks nothing), run by scripts/screenshots.sh, which names the folder in
// KTRF_SCREENSHOT_DIR.

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/QtLanguage.h"
#include "search/StartupFlow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

// Shows what `open` opens, saves a picture of it once it is up, and closes it.
void Picture(const QString& file, const std::function<void()>& open) {
    QTimer::singleShot(800, [file] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->grab().save(file);
            dialog->reject();
        }
    });
    open();
}

TEST(DialogScreenshots, DISABLED_MessageBoxAndFileDialog) {
    const QString dir = qEnvironmentVariable("KTRF_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KTRF_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    UseCaptionFonts();
    SystemMessageBoxes boxes;
    SystemFileDialogs dialogs;
    for (const int language : {0, 1}) {
        UseQtLanguage(language == 0 ? QtLanguage::Chinese : QtLanguage::English);
        Picture(QStringLiteral("%1/MessageBox-%2.png").arg(dir).arg(language), [&] {
            boxes.show({QStringLiteral("  无效的串口号！         "),
                        QStringLiteral("错误提示       "), MsgIcon::Critical});
        });
        Picture(QStringLiteral("%1/FileDialog-%2.png").arg(dir).arg(language), [&] {
            (void)dialogs.ask({FileDialogMode::Save,
                               QStringLiteral("(*.ini) |*.ini"),
                               QStringLiteral("ini"),
                               {}});
        });
    }
    UseQtLanguage(QtLanguage::English);
}

} // namespace
} // namespace ktrf::platform
