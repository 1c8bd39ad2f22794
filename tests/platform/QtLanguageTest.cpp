#include "platform/QtLanguage.h"

#include "platform/FileDialog.h"
#include "support/ProgramFonts.h"
#include "support/QStringPrinter.h"
#include "support/TestHome.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

// Qt's texts as a message box and a file dialog show them: its buttons, a file's type name (from
// the MIME database), a folder's type name and a date.
struct QtTexts {
    QString ok;
    QString cancel;
    QString lookIn;
    QString textFileType;
    QString folderType;
    QString date;

    static QtTexts Now() {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString(),
                        QMessageBox::Ok | QMessageBox::Cancel);
        const QTemporaryDir folder;
        return {box.button(QMessageBox::Ok)->text(),
                box.button(QMessageBox::Cancel)->text(),
                QCoreApplication::translate("QFileDialog", "Look in:"),
                QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment(),
                QAbstractFileIconProvider().type(QFileInfo(folder.path())),
                QLocale().toString(QDate(2024, 3, 5), QLocale::LongFormat)};
    }
};

// Leaves Qt's texts English and the default locale as the test found it, for the tests after.
struct RestoreQtLanguage {
    QLocale found;
    ~RestoreQtLanguage() {
        (void)UseQtLanguage(QtLanguage::English);
        QLocale::setDefault(found);
    }
};

TEST(QtLanguage, QtsOwnTextsFollowTheRunsLanguage) {
    const RestoreQtLanguage restore;
    ASSERT_TRUE(UseQtLanguage(QtLanguage::Chinese))
        << "Qt's Chinese translation (qtbase_zh_CN.qm) is missing: scripts/setup.sh installs it";
    const QtTexts chinese = QtTexts::Now();
    EXPECT_EQ(chinese.ok, QStringLiteral("确定"));
    EXPECT_EQ(chinese.cancel, QStringLiteral("取消"));
    EXPECT_EQ(chinese.lookIn, QStringLiteral("查找范围："));
    EXPECT_EQ(chinese.textFileType, QStringLiteral("纯文本文档"));
    EXPECT_EQ(chinese.folderType, QStringLiteral("文件夹"));
    EXPECT_EQ(chinese.date, QStringLiteral("2024年3月5日星期二"));

    // A second choice replaces the first.
    ASSERT_TRUE(UseQtLanguage(QtLanguage::English));
    const QtTexts english = QtTexts::Now();
    EXPECT_EQ(english.ok, QStringLiteral("OK"));
    EXPECT_EQ(english.cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(english.lookIn, QStringLiteral("Look in:"));
    EXPECT_EQ(english.textFileType, QStringLiteral("plain text document"));
    EXPECT_EQ(english.folderType, QStringLiteral("Folder"));
    EXPECT_EQ(english.date, QStringLiteral("Tuesday, March 5, 2024"));
}

// The size and the date of a file as the open dialog's detail list shows them, and whether
// their columns are wide enough for them; empty when the dialog did not come up or never listed
// the file.
struct Details {
    QString size;
    QString date;
    bool sizeFits = false;
    bool dateFits = false;
};

Details FileDetailsInTheDialog(const QString& folder, const QString& name) {
    Details shown;
    {
        // Qt keeps the columns' widths from one dialog to the next, in its settings: start
        // from Qt's own. Those are the run's settings, in its own home, never the user's.
        QSettings qtSettings(QSettings::UserScope, QStringLiteral("QtProject"));
        const QString home = testsupport::TestHome::path();
        if (home.isEmpty() || !qtSettings.fileName().startsWith(home + QLatin1Char('/'))) {
            ADD_FAILURE() << "Qt's settings are not the run's own: "
                          << qtSettings.fileName().toStdString();
            return shown;
        }
        qtSettings.remove(QStringLiteral("FileDialog/treeViewHeader"));
    }
    bool steered = false;
    const QDeadlineTimer deadline(5000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (!steered) {
            dialog->setDirectory(folder);
            steered = true;
        }
        const auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const QAbstractItemModel* files = view != nullptr ? view->model() : nullptr;
        for (int row = 0; files != nullptr && row < files->rowCount(view->rootIndex()); ++row) {
            const QModelIndex at = files->index(row, 0, view->rootIndex());
            if (at.data().toString() == name) {
                shown.size = at.siblingAtColumn(1).data().toString();
                shown.date = at.siblingAtColumn(3).data().toString();
                // An item's text keeps a focus frame's margin and a pixel on either side.
                const int margins =
                    2 *
                    (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
                const auto fits = [&](int column, const QString& text) {
                    return view->header()->sectionSize(column) >=
                           view->fontMetrics().horizontalAdvance(text) + margins;
                };
                shown.sizeFits = fits(1, shown.size);
                shown.dateFits = fits(3, shown.date);
            }
        }
        if (!shown.size.isEmpty() || deadline.hasExpired()) {
            dialog->reject();
        }
    });
    poll.start(20);
    SystemFileDialogs dialogs;
    (void)dialogs.ask(
        {FileDialogMode::Open, QStringLiteral("(*.ini) |*.ini"), QStringLiteral("ini"), {}});
    return shown;
}

// Qt's file model writes sizes and dates in the system's locale, whatever the default: the
// dialog shows them in the run's language instead.
TEST(QtLanguage, TheFileDialogShowsSizesAndDatesInTheRunsLanguage) {
    const RestoreQtLanguage restore;
    const testsupport::ProgramFonts fonts;
    const QTemporaryDir folder;
    const QString name = QStringLiteral("a.ini");
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("abc"), 3);
    ASSERT_TRUE(file.flush()); // a write at the close would date the file again
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 12, 28), QTime(23, 59)),
                                 QFileDevice::FileModificationTime));
    file.close();
    const struct {
        QtLanguage language;
        std::pair<QString, QString> shown;
    } cases[] = {
        {QtLanguage::Chinese, {QStringLiteral("3 字节"), QStringLiteral("2024/12/28 23:59")}},
        {QtLanguage::English, {QStringLiteral("3 bytes"), QStringLiteral("12/28/24 11:59 PM")}},
    };
    for (const auto& c : cases) {
        (void)UseQtLanguage(c.language);
        const auto shown = FileDetailsInTheDialog(folder.path(), name);
        EXPECT_EQ(shown.size, c.shown.first);
        EXPECT_EQ(shown.date, c.shown.second);
        EXPECT_TRUE(shown.sizeFits) << "the size is cut off";
        EXPECT_TRUE(shown.dateFits) << "the date is cut off";
    }
}

// The size column has room for a large file's size in either language, as Qt's own width for
// it ("128.88 GB") has not for "300.00 MiB".
TEST(QtLanguage, TheFileDialogsSizeColumnHasRoomForALargeFile) {
    const RestoreQtLanguage restore;
    const testsupport::ProgramFonts fonts;
    const QTemporaryDir folder;
    const QString name = QStringLiteral("large.ini");
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64{300} << 20)); // sparse: takes no room on the disk
    file.close();
    for (const QtLanguage language : {QtLanguage::Chinese, QtLanguage::English}) {
        SCOPED_TRACE(language == QtLanguage::Chinese ? "Chinese" : "English");
        (void)UseQtLanguage(language);
        const auto shown = FileDetailsInTheDialog(folder.path(), name);
        EXPECT_EQ(shown.size, QLocale().formattedDataSize(qint64{300} << 20));
        EXPECT_TRUE(shown.sizeFits) << "the size is cut off: " << shown.size.toStdString();
    }
}

} // namespace
} // namespace ktrf::platform
