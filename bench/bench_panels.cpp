// ktrf-bench-panels [runs]
//
// Builds each parameter window's design table (the small test window and every registered
// real one), with the input-type lists of the design's own model, and prints the median time
// a user waits for each step, pixels included. Windows paint through the Qt platform named in
// QT_QPA_PLATFORM, offscreen (into a raster image) unless the caller names another.
//
// - build: the window made, its lists filled, shown and painted for the first time. Taken
//   twice: the first build in a process, with fonts, style and caches still cold (each in a
//   fresh process of this program, median over several processes), and the median of later
//   builds in one process.
// - full repaint / live repaint: every value in the register images changed, the controls set
//   from them (all bound controls as the 100 ms tick does while the window fills, or only the
//   [OR] ones as it does once ready) and the window painted at once where the change dirtied
//   it: the events the change posted delivered and an update request sent straight to the
//   window, which is what the event loop's next pass would do. A tick whose values did not all
//   change paints less.
// - whole-window paint: QWidget::repaint() of the window with nothing changed, for scale.
// - collecting the window into the images, and a parameter file written and read back.

#include "common/SharedState.h"
#include "panels/ModelCatalogue.h"
#include "panels/PanelBinding.h"
#include "panels/PanelDesigns.h"
#include "panels/PanelForm.h"
#include "panels/ParamFile.h"
#include "panels/TestDesign.h" // tests/panels
#include "platform/FileDialog.h"
#include "platform/FrameStyle.h"
#include "platform/MessageBox.h"
#include "platform/ProgramEnd.h"
#include "platform/QtSetup.h"
#include "platform/Services.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Processes per design for the first build in a process.
constexpr int kFreshProcesses = 5;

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

// Counts the paint events the widgets of the application receive while it is installed.
class PaintCounter final : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    int painted = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            ++painted;
        }
        return false;
    }
};

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double ElapsedMs(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double MedianMs(int runs, const std::function<void(int)>& work) {
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        work(i);
        ms.push_back(ElapsedMs(t0));
    }
    return Median(std::move(ms));
}

// Two image patterns, so that every repaint has values to change.
void FillImages(int pattern) {
    for (int i = 0; i < 200; ++i) {
        ktrf::DReg[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i * 37 + pattern) % 7);
        ktrf::MReg[static_cast<std::size_t>(i)] = ((i + pattern) % 3) == 0;
    }
}

// Paints what the change left to paint, as the event loop's next pass would: widgets shown
// since have posted their own update, and the window's update request is sent at once.
void PaintPending(QWidget& window) {
    QCoreApplication::sendPostedEvents();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
}

// The model whose window a design is, as the search row would give it.
QString ModelOf(std::string_view design) {
    if (design == "K4210") {
        return QStringLiteral("K4210T");
    }
    if (design == "V3165") {
        return QStringLiteral("V3165T");
    }
    return QStringLiteral("V3238T"); // the V3238 window, and the test window as its tests use it
}

// What the search window and the window's own load do with the model before the window
// shows: the row's model, its register block and its input-type lists.
void SelectModel(const ktrf::PanelDesign& design) {
    ktrf::SelModule = 0;
    ktrf::ModuleName[0] = ModelOf(design.name);
    ktrf::SetRegRange(ktrf::ModuleName[0]);
}

void FillLists(ktrf::PanelForm& form) {
    ktrf::FillInType(form.Get<QComboBox>("ComboxDInType", 0), ktrf::ModuleName[0]);
    for (int i = 1; auto* list = form.Get<QComboBox>("ComboxDInType", i); ++i) {
        ktrf::FillChInType(list, ktrf::ModuleName[0]);
    }
}

// Made, filled, shown and painted once. The window paints whole when the platform exposes it:
// on the next pass of the event loop offscreen, after a round trip on a display server.
std::unique_ptr<ktrf::PanelForm> BuildAndShow(const ktrf::PanelDesign& design) {
    auto form = std::make_unique<ktrf::PanelForm>(design);
    FillLists(*form);
    form->show();
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        QApplication::processEvents();
        if (form->windowHandle()->isExposed() || Clock::now() > giveUp) {
            break;
        }
        QThread::usleep(100);
    }
    PaintPending(*form);
    return form;
}

const ktrf::PanelDesign* DesignNamed(std::string_view name) {
    if (name == ktrf::testdesign::kDesign.name) {
        return &ktrf::testdesign::kDesign;
    }
    for (const ktrf::RegisteredDesign& registered : ktrf::AllPanelDesigns()) {
        if (registered.design->name == name) {
            return registered.design;
        }
    }
    return nullptr;
}

// The first build of the design in a fresh process of this program, median over several.
double FirstBuildMs(const ktrf::PanelDesign& design) {
    std::vector<double> ms;
    for (int i = 0; i < kFreshProcesses; ++i) {
        QProcess child;
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--first-build"),
             QString::fromUtf8(design.name.data(), static_cast<qsizetype>(design.name.size()))});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            std::fprintf(stderr, "first build of %s failed: %s\n", std::string(design.name).c_str(),
                         child.readAllStandardError().constData());
            return -1.0;
        }
        ms.push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    return Median(std::move(ms));
}

struct Figures {
    double firstBuild = 0, build = 0, full = 0, live = 0, whole = 0, collect = 0, write = 0,
           read = 0;
    int firstPainted = 0, fullPainted = 0, livePainted = 0, late = 0;
};

// Widgets painted by `work`, and widgets left to paint after it (the event loop run once more).
std::pair<int, int> PaintsOf(const std::function<void()>& work) {
    PaintCounter counter;
    work();
    const int painted = counter.painted;
    counter.painted = 0;
    QApplication::processEvents();
    return {painted, counter.painted};
}

void Bench(const ktrf::PanelDesign& design, int runs) {
    SelectModel(design);
    Figures f;
    f.firstBuild = FirstBuildMs(design);

    // Later builds; the window is destroyed outside the timing, as the user no longer waits.
    {
        const int buildRuns = std::max(5, runs / 20);
        std::vector<double> ms;
        std::unique_ptr<ktrf::PanelForm> form = BuildAndShow(design); // the process's first
        for (int i = 0; i < buildRuns; ++i) {
            form.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto t0 = Clock::now();
            form = BuildAndShow(design);
            ms.push_back(ElapsedMs(t0));
        }
        f.build = Median(std::move(ms));
    }

    std::unique_ptr<ktrf::PanelForm> shown;
    const auto [firstPainted, firstLate] = PaintsOf([&] { shown = BuildAndShow(design); });
    f.firstPainted = firstPainted;
    f.late += firstLate;
    ktrf::PanelForm& form = *shown;

    f.full = MedianMs(runs, [&](int i) {
        FillImages(i & 1);
        ktrf::RegToForm(form, true);
        PaintPending(form);
    });
    f.live = MedianMs(runs, [&](int i) {
        FillImages(i & 1);
        ktrf::RegToForm(form, false);
        PaintPending(form);
    });
    f.whole = MedianMs(std::max(11, runs / 5), [&](int) { form.repaint(); });

    // How many widgets one repaint of each kind paints, and that it leaves none for later.
    for (const bool all : {true, false}) {
        FillImages(0);
        ktrf::RegToForm(form, all);
        PaintPending(form);
        const auto [painted, late] = PaintsOf([&] {
            FillImages(1);
            ktrf::RegToForm(form, all);
            PaintPending(form);
        });
        (all ? f.fullPainted : f.livePainted) = painted;
        f.late += late;
    }

    f.collect = MedianMs(runs, [&](int) { ktrf::FormToReg(form); });
    // The save is flushed to the disk before it replaces the old file, so its time is mostly
    // the disk's; the reading is the program's own.
    f.write = MedianMs(std::max(11, runs / 5), [&](int) {
        if (!ktrf::SaveParamFile()) {
            std::fprintf(stderr, "parameter file not written\n");
        }
    });
    f.read = MedianMs(runs, [&](int) {
        if (!ktrf::LoadParamFile()) {
            std::fprintf(stderr, "parameter file not read\n");
        }
    });
    if (f.late != 0) {
        std::fprintf(stderr, "%s: %d widgets were painted after the timed paint\n",
                     std::string(design.name).c_str(), f.late);
    }
    std::printf("%-9s %-6s %8zu %7.1f %7.2f %3d %8.3f %3d %8.3f %3d %7.2f %8.4f %6.2f %6.3f\n",
                std::string(design.name).c_str(), qPrintable(ktrf::ModuleName[0]),
                form.Controls().size(), f.firstBuild, f.build, f.firstPainted, f.full,
                f.fullPainted, f.live, f.livePainted, f.whole, f.collect, f.write, f.read);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ktrf::platform::PrepareQtForRun();
    QApplication app(argc, argv);
    ktrf::platform::UseFrameStyle(); // painted as the programs paint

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

    if (argc == 3 && std::strcmp(argv[1], "--first-build") == 0) {
        const ktrf::PanelDesign* design = DesignNamed(argv[2]);
        if (design == nullptr) {
            return 2;
        }
        SelectModel(*design);
        // The counter costs a call per event, nothing against a window's first build.
        std::unique_ptr<ktrf::PanelForm> form;
        PaintCounter counter;
        const auto t0 = Clock::now();
        form = BuildAndShow(*design);
        const double ms = ElapsedMs(t0);
        const int painted = counter.painted;
        QApplication::processEvents();
        if (painted == 0 || counter.painted != painted) {
            std::fprintf(stderr, "%d widgets painted in the build, %d after it\n", painted,
                         counter.painted - painted);
            return 1;
        }
        std::printf("%.3f\n", ms);
        return 0;
    }

    const int runs = argc > 1 ? std::max(11, std::atoi(argv[1])) : 501;
    std::printf("painted on the %s platform: after each change the posted events are delivered "
                "and an update request is sent to the window at once, as the event loop's next "
                "pass would\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("milliseconds, median of %d runs; build first: %d fresh processes, build later: "
                "%d builds; px: widgets painted\n",
                runs, kFreshProcesses, std::max(5, runs / 20));
    std::printf("%-9s %-6s %8s %7s %7s %3s %8s %3s %8s %3s %7s %8s %6s %6s\n", "window", "model",
                "controls", "build", "build", "px", "full", "px", "live", "px", "whole", "collect",
                "file", "file");
    std::printf("%-9s %-6s %8s %7s %7s %3s %8s %3s %8s %3s %7s %8s %6s %6s\n", "", "", "", "first",
                "later", "", "repaint", "", "repaint", "", "paint", "", "write", "read");
    Bench(ktrf::testdesign::kDesign, runs);
    for (const ktrf::RegisteredDesign& registered : ktrf::AllPanelDesigns()) {
        Bench(*registered.design, runs);
    }
    return 0;
}
