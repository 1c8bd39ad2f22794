// The system's file dialog on the real Qt loop: what it shows of the files in a folder.

#include "platform/FileDialog.h"

#include "platform/QtLanguage.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileSystemModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace ktrf::platform {
namespace {

// The types the dialog shows for the files in `folder`, by file name; empty when the dialog did
// not list them.
std::map<QString, QString> TypesShown(const QString& folder, const QStringList& names) {
    std::map<QString, QString> shown;
    QTimer step;
    step.setInterval(20);
    const QDeadlineTimer deadline(5000);
    QObject::connect(&step, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (auto* model = dialog->findChild<QFileSystemModel*>()) {
            for (const QString& name : names) {
                const QModelIndex index = model->index(folder + QLatin1Char('/') + name);
                if (index.isValid() && !model->type(index).isEmpty()) {
                    shown[name] = model->type(index);
                }
            }
        }
        if (shown.size() == static_cast<std::size_t>(names.size()) || deadline.hasExpired()) {
            dialog->reject();
        }
    });
    step.start();
    SystemFileDialogs dialogs;
    (void)dialogs.ask(
        {FileDialogMode::Open, QStringLiteral("(*) |*"), QString(), folder + QStringLiteral("/x")});
    return shown;
}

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

    const std::map<QString, QString> shown = TypesShown(folder.path(), {QStringLiteral("reading")});
    EXPECT_EQ(shown, (std::map<QString, QString>{{QStringLiteral("reading"), byName}}));
}

// A file the system's types do not know by its name, the program's own ".ini" among them, is
// named by its suffix in the run's language rather than "unknown"; a known name keeps its type's
// description (also in the run's language), and a name without a suffix says nothing more than
// "unknown".
TEST(FileDialog, NamesAFileTypeTheSystemDoesNotKnowByItsSuffix) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList names = {QStringLiteral("V3238.ini"), QStringLiteral("SysInf.dat"),
                               QStringLiteral("notes.txt"), QStringLiteral("station7")};
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Bps]:24\r\n");
    }
    const struct {
        QtLanguage language;
        std::map<QString, QString> types;
    } cases[] = {
        {QtLanguage::Chinese,
         {{QStringLiteral("V3238.ini"), QStringLiteral("INI 文件")},
          {QStringLiteral("SysInf.dat"), QStringLiteral("DAT 文件")},
          {QStringLiteral("notes.txt"), QStringLiteral("纯文本文档")},
          {QStringLiteral("station7"), QStringLiteral("未知")}}},
        {QtLanguage::English,
         {{QStringLiteral("V3238.ini"), QStringLiteral("INI File")},
          {QStringLiteral("SysInf.dat"), QStringLiteral("DAT File")},
          {QStringLiteral("notes.txt"), QStringLiteral("plain text document")},
          {QStringLiteral("station7"), QStringLiteral("unknown")}}},
    };
    const QLocale found;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language == QtLanguage::Chinese ? "Chinese" : "English");
        ASSERT_TRUE(UseQtLanguage(c.language));
        EXPECT_EQ(TypesShown(folder.path(), names), c.types);
    }
    (void)UseQtLanguage(QtLanguage::English);
    QLocale::setDefault(found);
}

} // namespace
} // namespace ktrf::platform
