// Pictures of the monitor window, its chart with a small data log, and its two dialogs, for a
// person to look at. Runs only when KTRF_SCREENSHOT_DIR names a folder to write them to, for
// example KTRF_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a
// build/tests/test_monitor --gtest_filter='MonitorScreenshots*'

#include "MonitorFixture.h"
#include "search/StartupFlow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <cmath>

namespace ktrf {
namespace {

using MonitorScreenshots = MonitorFixture;

TEST_F(MonitorScreenshots, WindowChartAndDialogs) {
    const QString dir = qEnvironmentVariable("KTRF_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KTRF_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    UseCaptionFonts();
    form = std::make_unique<Form1>();
    form->List1->addItems({"D0", "D1", "D20", "D21", "D22", "D95"});
    form->List2->addItems({"M0", "M1", "M7", "M64"});
    form->List2->setCurrentRow(2);
    form->Combo2->setCurrentText(QStringLiteral("19200"));
    form->Combo4->setCurrentIndex(0);
    form->Combo5->setCurrentIndex(0);
    form->show();
    QApplication::processEvents();
    ASSERT_TRUE(form->grab().save(dir + QStringLiteral("/Form1.png")));

    // A small log: three slow waves and two steady pens over 6000 one-second samples.
    QByteArray text = "[project]:Vendaro Data\r\n[version]:1.0.0\r\n[Number]:6000\r\n"
                      "[T-T]:1000\r\n";
    for (int i = 0; i < 6000; ++i) {
        const double t = i / 6000.0 * 6.283;
        for (double v : {800 + 500 * std::sin(t), 1200 + 700 * std::sin(2 * t),
                         300 + 200 * std::cos(3 * t), 1800.0, -200.0 + i / 60.0}) {
            text += QByteArray::number(static_cast<int>(v)) + "\r\n";
        }
    }
    const QString path = sim.programDir.path() + QStringLiteral("/demo.dat");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    form->Command5_Click();
    sim.fileDialogs.answers = {path};
    form->Command10_Click();
    form->PictureZ_MouseMove(0, 0, 3000, 100);
    QApplication::processEvents();
    ASSERT_TRUE(form->grab().save(dir + QStringLiteral("/Form1-chart.png")));
    form->Command8_Click();

    form->Command3_Click(0);
    QApplication::processEvents();
    ASSERT_TRUE(form->AddDialog()->grab().save(dir + QStringLiteral("/Form2.png")));
    form->AddDialog()->Command1_Click(1);
    closeDialogs();

    form->List2_KeyDown(Form1::kKeyDelete, 0);
    QApplication::processEvents();
    ASSERT_TRUE(form->DeleteDialog()->grab().save(dir + QStringLiteral("/Form4.png")));
    form->DeleteDialog()->Command2_Click();
    closeDialogs();
}

} // namespace
} // namespace ktrf
