// ktrf-bench-panels [runs]
//
// Builds each parameter window's design table offscreen (the small test window and every
// registered real one) and prints the median time of: building the window, a full repaint
// from the register images, the live-only repaint the 100 ms tick does, collecting the
// window into the images, and a parameter file written and read back.

#include "common/SharedState.h"
#include "panels/ModelCatalogue.h"
#include "panels/PanelBinding.h"
#include "panels/PanelDesigns.h"
#include "panels/PanelForm.h"
#include "panels/ParamFile.h"
#include "panels/TestDesign.h" // tests/panels
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class FixedFileDialogs final : public ktrf::platform::FileDialogs {
public:
    QString ask(const ktrf::platform::FileDialogRequest&) override { return path; }
    QString path;
};

class PrintedMessages final : public ktrf::platform::MessageBoxes {
public:
    void show(const ktrf::platform::MsgBoxRequest& r) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
    }
};

class NoEnd final : public ktrf::platform::ProgramEnd {
public:
    void endProgram() override { ended_ = true; }
    bool ended() const override { return ended_; }

private:
    bool ended_ = false;
};

double MedianMs(int runs, const std::function<void(int)>& work) {
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        work(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
    return ms[static_cast<std::size_t>(runs / 2)];
}

// Two image patterns, so that every repaint has values to change.
void FillImages(int pattern) {
    for (int i = 0; i < 200; ++i) {
        ktrf::DReg[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i * 37 + pattern) % 7);
        ktrf::MReg[static_cast<std::size_t>(i)] = ((i + pattern) % 3) == 0;
    }
}

void Bench(const ktrf::PanelDesign& design, int runs) {
    const int buildRuns = std::max(5, runs / 20);
    const double build = MedianMs(buildRuns, [&](int) {
        ktrf::PanelForm form(design);
        (void)form;
    });

    ktrf::PanelForm form(design);
    for (int i = 0; i < 5; ++i) {
        if (auto* list = form.Get<QComboBox>("ComboxDInType", i)) {
            ktrf::FillInType(list, ktrf::ModuleName[0]);
        }
    }
    form.show();
    QApplication::processEvents();
    const double full = MedianMs(runs, [&](int i) {
        FillImages(i & 1);
        ktrf::RegToForm(form, true);
    });
    const double live = MedianMs(runs, [&](int i) {
        FillImages(i & 1);
        ktrf::RegToForm(form, false);
    });
    const double collect = MedianMs(runs, [&](int) { ktrf::FormToReg(form); });
    // The save is flushed to the disk before it replaces the old file, so its time is mostly
    // the disk's; the reading is the program's own.
    const int fileRuns = std::max(11, runs / 5);
    const double write = MedianMs(fileRuns, [&](int) {
        if (!ktrf::SaveParamFile()) {
            std::fprintf(stderr, "parameter file not written\n");
        }
    });
    const double read = MedianMs(runs, [&](int) {
        if (!ktrf::LoadParamFile()) {
            std::fprintf(stderr, "parameter file not read\n");
        }
    });
    std::printf("%-10s %4zu controls: build %.3f ms, full repaint %.3f ms, live repaint %.4f ms, "
                "collect %.4f ms, file write %.3f ms, file read %.3f ms\n",
                std::string(design.name).c_str(), form.Controls().size(), build, full, live,
                collect, write, read);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(11, std::atoi(argv[1])) : 501;

    QTemporaryDir dir;
    FixedFileDialogs dialogs;
    dialogs.path = dir.filePath(QStringLiteral("bench.ini"));
    PrintedMessages messages;
    NoEnd end;
    ktrf::platform::Services services;
    services.fileDialogs = &dialogs;
    services.messageBoxes = &messages;
    services.programEnd = &end;
    ktrf::platform::installServices(services);

    ktrf::ModuleName[0] = QStringLiteral("V3238T");
    ktrf::SetRegRange(ktrf::ModuleName[0]);

    std::printf("median of %d runs (build: %d runs)\n", runs, std::max(5, runs / 20));
    Bench(ktrf::testdesign::kDesign, runs);
    for (const ktrf::RegisteredDesign& registered : ktrf::AllPanelDesigns()) {
        Bench(*registered.design, runs);
    }
    return 0;
}
