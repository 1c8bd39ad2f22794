#include "platform/QtLanguage.h"

#include "support/QStringPrinter.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTemporaryDir>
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

} // namespace
} // namespace ktrf::platform
