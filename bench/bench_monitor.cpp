// ktrf-bench-monitor [seconds]
//
// Two figures of the register monitor window:
// 1. Loading and plotting a full data-log file (86,402 records): the time from the start of
//    the history button's handler to its end (the file dialog answers at once).
// 2. The share of one core the process takes while the window polls ten holding registers and
//    ten coils of a module at a 100 ms command interval with the chart shown, against the
//    simulator program on a real pseudo-terminal, on the system's own timers and serial ports.

#include "BenchStats.h"
#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "monitor/ChartData.h"
#include "monitor/DataLogFile.h"
#include "monitor/Form1.h"
#include "monitor/MonitorFileIo.h"
#include "platform/FrameStyle.h"
#include "platform/QtSetup.h"
#include "platform/Services.h"
#include "platform/sim/SimPlatform.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using ktrf::bench::CpuSeconds;

// Writes a data log of kMaxSamples records with kPens values each, times the history button's
// handler over nine runs, then times reading and parsing alone over nine more.
void LoadAndPlot(const QString& folder) {
    const QString path = folder + QStringLiteral("/full.dat");
    {
        QByteArray text = "[project]:Vendaro Data\r\n[version]:1.0.0\r\n[Number]:86402\r\n"
                          "[T-T]:1000\r\n";
        for (int i = 0; i < ktrf::kMaxSamples; ++i) {
            for (int p = 0; p < ktrf::kPens; ++p) {
                // Each pen follows its own slow sine, offset by 150 per pen so the traces stay
                // apart; at record 0, pen 0 is 900 and pen 1 is 750.
                const double v = 900 + 800 * std::sin(i / (700.0 + 300 * p)) - 150 * p;
                text += QByteArray::number(static_cast<int>(v)) + "\r\n";
            }
        }
        text += "[End]\r\n";
        QFile f(path);
        // A short write also stops the run, so a truncated file is never timed.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        std::printf("data log: %lld bytes, %d records\n", static_cast<long long>(text.size()),
                    ktrf::kMaxSamples);
    }
    // The simulated platform answers the form's file dialogs and records its message boxes.
    ktrf::platform::sim::SimPlatform sim;
    ktrf::Form1 form;
    form.show();
    // Called once before timing, as the polling figure also does, so its work stays out of the
    // measured runs.
    form.Command5_Click();
    std::vector<double> ms;
    for (int run = 0; run < 9; ++run) {
        // The dialog answer is set for each run.
        sim.fileDialogs.answers = {path};
        QElapsedTimer t;
        t.start();
        form.Command10_Click();
        // Time is taken before processEvents, so work posted as events after the handler returns
        // is left out.
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
        // A wrong sample count or any message box ends the benchmark, so a failed load is never
        // reported as a fast one.
        if (ktrf::SampleCount != ktrf::kMaxSamples || !sim.boxes.shown.empty()) {
            std::fprintf(stderr, "the file was not loaded\n");
            std::exit(1);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("load and plot: median %.1f ms, best %.1f ms, worst %.1f ms (%zu runs)\n",
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
    std::vector<double> parse;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer t;
        t.start();
        const auto bytes = ktrf::ReadFileStart(path);
        // An unreadable file gives ReadDataLog an empty array, and the count check below then ends
        // the run.
        const auto read = ktrf::ReadDataLog(bytes.value_or(QByteArray()));
        parse.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (read.count != ktrf::kMaxSamples) {
            std::exit(1);
        }
    }
    std::sort(parse.begin(), parse.end());
    std::printf("of which reading and parsing the file: median %.1f ms, best %.1f ms\n",
                parse[parse.size() / 2], parse.front());
}

// Starts the simulator program with one module, selects the port entry it prints, sets the monitor
// form to poll ten D and ten M registers at 100 ms, and runs the event loop for the given time to
// report the process's share of one core.
void PollWithChartShown(double seconds) {
#ifdef KTRF_SIM_PROGRAM
    QProcess simulator;
    simulator.start(QStringLiteral(KTRF_SIM_PROGRAM),
                    {QStringLiteral("--com"), QStringLiteral("203"), QStringLiteral("--module"),
                     QStringLiteral("V3238T@1,19200,n,8,1")});
    if (!simulator.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start the simulator\n");
        std::exit(1);
    }
    QElapsedTimer t;
    t.start();
    // Waits up to 5 s for the simulator's first output line, which is taken as the port entry to
    // select.
    while (!simulator.canReadLine() && t.elapsed() < 5000) {
        simulator.waitForReadyRead(100);
    }
    const QString entry = QString::fromLocal8Bit(simulator.readLine()).trimmed();

    ktrf::platform::installSystemServices();
    {
        ktrf::Form1 form;
        // An entry that is not listed gives -1, which clears the selection.
        form.Combo1->setCurrentIndex(form.Combo1->findText(entry));
        form.Combo2->setCurrentText(QStringLiteral("19200"));
        form.Combo4->setCurrentIndex(0);
        form.Combo5->setCurrentIndex(0);
        form.Text2->setText(QStringLiteral("100"));
        form.Text3->setText(QStringLiteral("1"));
        // Holding registers D0, D9 .. D81 and coils M0, M7 .. M63.
        for (int k = 0; k < 10; ++k) {
            form.List1->addItem(QStringLiteral("D%1").arg(k * 9));
            form.List2->addItem(QStringLiteral("M%1").arg(k * 7));
        }
        form.show();
        form.Command5_Click();
        form.Command1_Click(0);
        if (!ktrf::CommRun) {
            std::fprintf(stderr, "the link did not start on %s\n", qPrintable(entry));
            std::exit(1);
        }
        // Cleared so the printed value comes from this run's reads.
        ktrf::DReg[0] = 0;
        // The simulator runs in its own process, so its time is not in this figure.
        const double cpu0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // The program's own main loop, as a user would run it.
        QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, [] { QApplication::quit(); });
        QApplication::exec();
        const double cpu = CpuSeconds() - cpu0;
        const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
        std::printf("polling 10 registers and 10 coils every 100 ms, chart shown: %.2f %% of "
                    "one core over %.0f s (register 0 read: 0x%04x)\n",
                    100.0 * cpu / elapsed, elapsed, static_cast<unsigned>(ktrf::DReg[0]) & 0xFFFF);
        // Called while the form still exists; the form is destroyed before UnloadTxComm.
        form.Command1_Click(1);
    }
    ktrf::UnloadTxComm();
    simulator.terminate();
    // Gives the simulator up to 3 s to end after terminate.
    simulator.waitForFinished(3000);
#else
    (void)seconds;
    std::printf("polling figure skipped: built without the simulator program\n");
#endif
}

} // namespace

int main(int argc, char** argv) {
    ktrf::bench::PreferOffscreen();
    const double seconds = ktrf::bench::SecondsArgument(argc, argv, 20.0);
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
        return 2;
    }
    // Holds the data log and the config home; the folder is removed when main returns.
    QTemporaryDir home;
    // A private port-list link folder, shared with the simulator through the environment.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    // Set before Qt is prepared and before the simulator starts, so the simulator inherits it
    // through QProcess's default environment.
    ktrf::platform::PrepareQtForRun();
    QApplication app(argc, argv);
    ktrf::platform::UseFrameStyle(); // painted as the programs paint
    // Only the single-shot timer ends the event loop, not the closing of a window.
    QApplication::setQuitOnLastWindowClosed(false);
    LoadAndPlot(home.path());
    // Runs after the loading figure, in the same application and temporary folder.
    PollWithChartShown(seconds);
    return 0;
}
