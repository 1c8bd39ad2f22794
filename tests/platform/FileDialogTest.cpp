// The system's file dialog on the real Qt loop: what it shows of the files in a folder.

#include "platform/FileDialog.h"

#include "support/QStringPrinter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

// The dialog names a file's type by its name, never by reading it: listing a folder must not
// read its files on the thread that polls the modules (a read of /proc/kmsg, or of a file on a
// stalled mount, blocks). A file with no suffix that begins like a PNG picture is therefore
// "unknown", not a picture.
TEST(FileDialog, NamesFileTypesWithoutReadingTheFiles) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("reading")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    file.close();
    const QMimeDatabase types;
    const QString byName =
        types.mimeTypeForName(QStringLiteral("application/octet-stream")).comment();
    ASSERT_NE(types.mimeTypeForFile(file.fileName()).comment(), byName)
        << "Qt no longer reads a file to know its type: this test shows nothing";

    QString shown;
    QTimer step;
    step.setInterval(20);
    const QDeadlineTimer deadline(5000);
    QObject::connect(&step, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (auto* model = dialog->findChild<QFileSystemModel*>()) {
            const QModelIndex index = model->index(file.fileName());
            if (index.isValid()) {
                shown = model->type(index);
            }
        }
        if (!shown.isEmpty() || deadline.hasExpired()) {
            dialog->reject();
        }
    });
    step.start();
    SystemFileDialogs dialogs;
    (void)dialogs.ask({FileDialogMode::Open, QStringLiteral("(*) |*"), QString(),
                       folder.filePath(QStringLiteral("x"))});
    EXPECT_EQ(shown, byName);
}

} // namespace
} // namespace ktrf::platform
