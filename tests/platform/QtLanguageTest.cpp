#include "platform/QtLanguage.h"

#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

// Qt's texts as a message box and a file dialog show them.
struct QtTexts {
    QString ok;
    QString cancel;
    QString lookIn;

    static QtTexts Now() {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString(),
                        QMessageBox::Ok | QMessageBox::Cancel);
        return {box.button(QMessageBox::Ok)->text(), box.button(QMessageBox::Cancel)->text(),
                QCoreApplication::translate("QFileDialog", "Look in:")};
    }
};

TEST(QtLanguage, QtsOwnTextsFollowTheRunsLanguage) {
    ASSERT_TRUE(UseQtLanguage(QtLanguage::Chinese))
        << "Qt's Chinese translation (qtbase_zh_CN.qm) is missing: scripts/setup.sh installs it";
    const QtTexts chinese = QtTexts::Now();
    EXPECT_EQ(chinese.ok, QStringLiteral("确定"));
    EXPECT_EQ(chinese.cancel, QStringLiteral("取消"));
    EXPECT_EQ(chinese.lookIn, QStringLiteral("查找范围："));

    // A second choice replaces the first.
    ASSERT_TRUE(UseQtLanguage(QtLanguage::English));
    const QtTexts english = QtTexts::Now();
    EXPECT_EQ(english.ok, QStringLiteral("OK"));
    EXPECT_EQ(english.cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(english.lookIn, QStringLiteral("Look in:"));
}

} // namespace
} // namespace ktrf::platform
