#pragma once

#include "common/SharedState.h"
#include "engine/RtuFrames.h"
#include "engine/SerialLink.h"
#include "platform/SerialControl.h"
#include "platform/WindowTimer.h"

#include <QString>
#include <QWidget>
#include <bitset>

namespace ktrf {

// The Modbus RTU master engine window. It has nothing for the user to see: the panels load it
// without showing it and drive it through StartComm, StopComm and the request mailbox. Its
// 1 ms timer paces one request per command interval; its receive handler takes the replies
// into the register images.
class TxComm final : public QWidget {
public:
    explicit TxComm(QWidget* parent = nullptr);
    ~TxComm() override;
    TxComm(const TxComm&) = delete;
    TxComm& operator=(const TxComm&) = delete;

    bool StartComm(QString& comName, QString& comSettings, QString& commandTT,
                   QString& deviceAddress);
    void StopComm();

    // Unloading: the timer stops and the port closes at once; a request sequence that was
    // cut off is dropped rather than left for the next module. The window itself must be
    // destroyed afterwards (UnloadTxComm does that safely).
    void Unload();
    bool unloaded() const { return unloaded_; }
    // True while one of this window's own handlers, or its StartComm (which lets the message
    // loop run), is on the stack.
    bool inHandler() const { return tickDepth_ > 0 || commDepth_ > 0 || startDepth_ > 0; }

    platform::SerialControl MSCommZ;
    platform::WindowTimer Timer1;

    // The handlers, as the timer and the serial control call them.
    void Timer1_Timer();
    void MSCommZ_OnComm();

    static const QString kCaption;
    static const QString kRefusedChange;

private:
    void Step();
    void Scan();
    void SendFrame();
    void SendTxBuf();
    void Send(const RtuRequest& request);
    void DownloadBlock();
    void DownloadCoils();
    void BeginChange();
    void ReopenAtNewSettings();
    void DropCutOffSequence();
    void CountAnswered(const ReplyVerdict& v);
    void ForgetAnswered();
    // At the tick after a download write: tells the panel when no reply accepted it.
    void NoteDownloadWriteOutcome();
    void RestWhileStopped();

    // A handler scope: counts the handler's depth and, when the outermost handler of this
    // window returns after it was unloaded, has the window destroyed.
    class Scope;
    friend void UnloadTxComm();

    SerialLink link_;
    int tickDepth_ = 0;
    int commDepth_ = 0;
    int startDepth_ = 0;
    bool unloaded_ = false;
    // Unloaded from inside one of its own handlers: destroyed once the outermost returns.
    bool destroyWhenIdle_ = false;
    // This window started the engine and has not been told to stop it.
    bool live_ = false;
    // Bumped by every StopComm from outside, so a start that was under way meanwhile can tell
    // it has been overtaken.
    unsigned stopCount_ = 0;
    // What of the panel's range accepted read replies have filled since the engine start.
    std::bitset<kImageSize> dAnswered_;
    std::bitset<kImageSize> mAnswered_;
    // A block of a download (or the change frame) went out with the last request.
    bool downloadWriteSent_ = false;
};

// The engine window as the other windows use it: one per process, loaded on first use.
TxComm& TxCommWindow();
// The loaded window, or nullptr.
TxComm* LoadedTxComm();
// Unloads the window: timer stopped, port closed, cut-off sequence dropped. It is destroyed
// now, or as soon as its own handler has returned when it is called from inside one.
void UnloadTxComm();

} // namespace ktrf
