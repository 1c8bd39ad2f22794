#pragma once

// What the three parameter windows share: the engine start at the end of Form_Load, the
// 100 ms tick that keeps the window in step with the engine, the auto-tune buttons, the
// commands Save, Download and Open, and closing. What differs among the windows is left to
// the hooks below.

#include "panels/PanelForm.h"
#include "platform/WindowTimer.h"

#include <QString>
#include <array>
#include <cstdint>
#include <map>

class QCloseEvent;
class QProgressBar;
class QPushButton;

namespace ktrf {

class PanelWindow : public PanelForm {
public:
    // atCount: the number of auto-tune buttons and coils (4 on K4210 and V3165, 2 on V3238).
    PanelWindow(const PanelDesign& design, int atCount, QWidget* parent = nullptr);
    ~PanelWindow() override;
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    // The window's own set-up (LoadOwn), then the engine start on row SelModule. False when
    // the start failed: the window has then closed itself and must not be shown; it goes
    // away on its own.
    bool Form_Load();
    void Timer1_Timer();
    void CommandAT_Click(int Index);
    void CommandExit_Click();
    // 0 Save, 1 Download, 2 Open; any other index does nothing.
    void CommandSaveDown_Click(int Index);

    platform::WindowTimer Timer1;

    // The closing steps have run (or are running); the window is destroyed as soon as no
    // handler of its own is on the stack.
    bool closed() const { return closed_; }
    int atCount() const { return atCount_; }
    // True from the engine start until a tick finds every read block of the model's range
    // answered and two read cycles completed: every tick repaints all controls meanwhile.
    bool filling() const;

    // Message texts, by Language.
    static QString OpenFailedText();
    static QString SaveFailedText();
    static QString LowBaudText();
    static QString DownloadFailedText();
    static const QString kRefusedChange;

protected:
    // Form_Load's steps before the engine start.
    virtual void LoadOwn() = 0;
    // The window's channel selector; the engine start calls it with 0.
    virtual void KwSetCHsel_Click(int Index) = 0;
    // Extra tick step while filling (V3238, V3165: hide the output diagrams).
    virtual void TickFilling() {}
    // Extra tick step once ready (V3238, V3165: show the output diagrams).
    virtual void TickReady() {}
    // Last tick step (K4210: the per-channel input-type button and frame).
    virtual void TickLast() {}
    // Whether the open model takes a change of station, baud rate or data format.
    virtual bool TakesCommChange() const;
    // After every repaint of all controls (tick while filling, Open): values that are not
    // painted from the images but held by the window (output switches set by an Open) are
    // dropped, as typed edits are.
    virtual void AfterFullRepaint() {}
    // After a successful Open, once every control shows the file: a window whose switches
    // are pictures that are never collected keeps the file's coil values as pending edits.
    virtual void AfterOpen() {}
    // Right after the controls are collected for Save or Download: pending edits the window
    // holds outside the bound controls go into the images.
    virtual void CollectPending() {}

    // Every handler of a derived window that may let the message loop run (message box,
    // file dialog, DoEvents) holds one of these for its whole scope, so that a close that
    // comes meanwhile waits for it to return. Handlers return at once when closed().
    class Busy {
    public:
        explicit Busy(PanelWindow& w);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        PanelWindow& w_;
    };

    // Every bound control from the images, then the window's own step after it.
    void FullRepaint();

    // Runs the closing steps once (also from the watchdog and a failed start): engine
    // stopped and unloaded, the search window shown again. The window is hidden and destroyed
    // once its handlers have returned.
    void Unload();
    // Whether a request is pending in the mailbox (Save, Download, Open, the auto-tune and
    // switch buttons then do nothing).
    static bool RequestPending();

    void closeEvent(QCloseEvent* event) override;

private:
    void EngineStart();
    // The closing steps: engine stopped and unloaded, the search window shown again.
    void Form_QueryUnload();
    void CheckATFinished();
    void ShowInTypesOrStandAside();
    // Right after the controls are collected: input-type lists standing aside give their
    // registers back the codes they could not show.
    void KeepUnshownInTypes();
    void Save();
    void Download();
    void Open();
    // The common first steps of Save and Download: false when the click ends there.
    bool CheckAndCollect();
    void LeaveHandler();

    int atCount_;
    // Looked up once: the refresh sets them every 100 ms.
    std::array<QPushButton*, 3> saveDown_{};
    QProgressBar* bar_ = nullptr;
    // Each auto-tune coil's value at the previous tick (all false when the window is made).
    std::array<bool, 4> ATState{};
    int depth_ = 0;
    bool closed_ = false;
    bool destroyPosted_ = false;
    // Input-type lists that cannot show the code of their register, by control position,
    // with that code: they show no selection until a full repaint brings a code they have.
    std::map<std::size_t, std::int16_t> unshownInType_;
};

} // namespace ktrf
