#pragma once

// The monitor window on the simulated clock and line, with a V3238 module at station 1,
// 19200 baud, "n,8,1" on COM1.

#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "monitor/ChartData.h"
#include "monitor/Form1.h"
#include "monitor/Form2.h"
#include "monitor/Form4.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"
#include "support/QStringPrinter.h"
#include "support/SimModule.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace ktrf {

class MonitorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        SampleCount = 0;
        LogTT = 0;
        DeleteMode = 0;
        module = std::make_unique<testsupport::SimModule>(
            sim.line, 0x2202, 1, *platform::parseLineSettings(QStringLiteral("19200,n,8,1")));
        for (int k = 2; k < 95; ++k) {
            module->core.setReg(k, static_cast<std::int16_t>(k * 11 - 300));
        }
        form = std::make_unique<Form1>();
    }
    void TearDown() override {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The link settings of the module, an interval of 100 ms and station 1.
    void chooseModuleSettings() {
        form->Combo2->setCurrentText(QStringLiteral("19200"));
        form->Combo4->setCurrentIndex(0);
        form->Combo5->setCurrentIndex(0);
        form->Text2->setText(QStringLiteral("100"));
        form->Text3->setText(QStringLiteral("1"));
    }
    static void add(QListWidget* list, const QStringList& items) { list->addItems(items); }

    // The frames sent from `from` on, with their function codes.
    std::vector<QByteArray> sent(std::size_t from = 0) const {
        std::vector<QByteArray> out;
        for (std::size_t i = from; i < sim.line.sent().size(); ++i) {
            out.push_back(sim.line.sent()[i].bytes);
        }
        return out;
    }
    static int function(const QByteArray& f) { return static_cast<std::uint8_t>(f.at(1)); }
    static int field(const QByteArray& f, int at) {
        return (static_cast<std::uint8_t>(f.at(at)) << 8) | static_cast<std::uint8_t>(f.at(at + 1));
    }
    void closeDialogs() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The window on screen and active, so that clicks and keys move the focus as for a user.
    void showActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }
    // A left click at `at` in the list's viewport, as the window system delivers it (the
    // press gives the list the focus).
    static void click(QListWidget* list, QPoint at) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    static void clickRow(QListWidget* list, int row) {
        click(list, list->visualItemRect(list->item(row)).center());
    }
    // A click below the last item.
    static void clickEmptyArea(QListWidget* list) {
        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        click(list, QPoint(last.center().x(), last.bottom() + 2 * last.height()));
    }
    // A key pressed and released, as the keyboard gives it: to the widget with the focus.
    static void press(Qt::Key key) {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, key);
    }

    platform::sim::SimPlatform sim;
    std::unique_ptr<testsupport::SimModule> module;
    std::unique_ptr<Form1> form;
};

} // namespace ktrf
