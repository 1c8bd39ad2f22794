#pragma once

// The one-click setup: gives one module on the bus a new station number, baud rate and data
// format without knowing how it is set now. It broadcasts the setting frame once at each of
// the 32 line settings a module may be using and stops at the first one that is answered.

#include "engine/SerialLink.h"
#include "platform/SerialControl.h"
#include "platform/WindowTimer.h"
#include "search/ChainedWindow.h"

#include <QString>
#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ktrf {

// Modeless, above the search window, which disables itself before it calls Show(this) and
// is enabled again when this window closes. Closing releases the port at once; the window
// itself is destroyed only once none of its handlers is on the stack any more (a message box
// or a port opening inside a tick lets the message loop run, and a close may come then).
class SetInitModule final : public ChainedWindow {
public:
    static SetInitModule* Show(QWidget* opener);
    // The loaded window, or nullptr (also once it has been closed).
    static SetInitModule* Loaded();

    ~SetInitModule() override;

    QLabel* Label1 = nullptr; // station number
    QLineEdit* Text1 = nullptr;
    QLabel* Label4 = nullptr; // range hint
    QLabel* Label2 = nullptr; // baud rate
    QLabel* Label3 = nullptr; // data format
    // 0: the new baud rate, list index + 2 is its BaudCode; 1: the new data format, list
    // index is its FormatCode. Drop-down lists without typing: one item is always chosen.
    std::array<QComboBox*, 2> ComboxD{};
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCanle = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    platform::SerialControl MSCommZ;
    platform::WindowTimer Timer1;

    // 0 idle, 1 build the frame, 2 send, 254 awaiting an answer, 3 next line setting,
    // 253 answer seen.
    std::uint8_t InitStep = 0;
    // The line setting being tried.
    std::int16_t InitBaud = 0;
    std::int16_t InitFormat = 0;

    // No checks; any error shows "com error" and gives False. deviceAddress is trimmed in the
    // caller's variable.
    bool StartComm(QString& comName, QString& comSettings, QString& commandTT,
                   QString& deviceAddress);
    void StopComm();

    void CommandOK_Click();
    void CommandCanle_Click();
    void Timer1_Timer();
    void MSCommZ_OnComm();

    // Closed: the port is released and the handlers do nothing any more.
    bool Unloaded() const { return unloaded_; }

    static const QString kStationError;
    static const QString kComError;
    static const QString kSucceeded;
    static const QString kFailed;

protected:
    void Form_QueryUnload() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Counts a handler on the stack; the last one out of a closed window schedules its
    // destruction.
    class Scope {
    public:
        explicit Scope(SetInitModule& w) : w_(w) { ++w_.depth_; }
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SetInitModule& w_;
    };

    explicit SetInitModule(QWidget* opener);
    void Form_Load();
    void AdvanceProgress();
    // Releases the port, shows the run's end message and puts the controls back.
    void EndRun(const QString& message);

    SerialLink link_;
    int depth_ = 0;
    bool unloaded_ = false;
    bool deleteScheduled_ = false;
    // The station checked when the run started; Text1 is disabled during the run.
    int station_ = 1;
};

} // namespace ktrf
