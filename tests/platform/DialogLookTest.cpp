// The system's message box and file dialog, on the real Qt loop: their lists, views, boxes and
// buttons are whole, in either language and at whatever scale the run has.

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/QtLanguage.h"
#include "support/FrameCrossings.h"
#include "support/QStringPrinter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

// Opens what `open` opens and, once it is up and its views have filled, what the drawing checks
// find in it; then closes it.
QStringList FaultsOfTheDialog(const std::function<void()>& open) {
    QStringList faults = {QStringLiteral("the dialog did not open")};
    QTimer step;
    step.setInterval(50);
    const QDeadlineTimer settled(600);
    QObject::connect(&step, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !settled.hasExpired()) {
            return;
        }
        faults = testsupport::DrawingFaults(*dialog);
        dialog->reject();
    });
    step.start();
    open();
    return faults;
}

TEST(DialogLook, TheFileDialogAndTheMessageBoxAreDrawnWhole) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"K4210T.ini", "V3238T.ini", "station 3.ini"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[V]:2.0\r\n");
    }
    SystemFileDialogs dialogs;
    SystemMessageBoxes boxes;
    for (const QtLanguage language : {QtLanguage::Chinese, QtLanguage::English}) {
        SCOPED_TRACE(language == QtLanguage::Chinese ? "Chinese" : "English");
        (void)UseQtLanguage(language);
        for (const FileDialogMode mode : {FileDialogMode::Open, FileDialogMode::Save}) {
            EXPECT_EQ(FaultsOfTheDialog([&] {
                          (void)dialogs.ask({mode, QStringLiteral("(*.ini) |*.ini"),
                                             QStringLiteral("ini"),
                                             folder.filePath(QStringLiteral("K4210T.ini"))});
                      }),
                      QStringList());
        }
        EXPECT_EQ(FaultsOfTheDialog([&] {
                      boxes.show({QStringLiteral("  无效的串口号！         "),
                                  QStringLiteral("错误提示       "), MsgIcon::Critical});
                  }),
                  QStringList());
    }
    (void)UseQtLanguage(QtLanguage::English);
}

} // namespace
} // namespace ktrf::platform
