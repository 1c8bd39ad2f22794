#pragma once

// The search window, the program's main window: start and stop a bus search, open the search
// settings and the one-click setup, and open a found module's panel with a double-click.

#include "platform/WindowTimer.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace ktrf {

class FindTxComm;

// Shows the panel of result row `selModule`'s model family and runs its start-up, which opens
// the port. Returns the panel window, or nullptr when there is no panel for the model or its
// start failed (it has then closed itself). Set by the panels; while it is unset the
// countdown opens nothing and the search window stays shown.
inline std::function<QWidget*(int selModule)> OpenPanel;

// Shows the one-click setup window (modeless) for `searchWindow`, which it enables again when
// it closes. Set by the one-click setup; while it is unset the button does nothing.
inline std::function<void(QWidget* searchWindow)> ShowSetInitModule;

class FormFind final : public QWidget {
public:
    // Loads the window (its Form_Load runs here); it is shown by the caller.
    FormFind();
    ~FormFind() override;

    // The search window of the run, or nullptr before it loads.
    static FormFind* Loaded();

    QLabel* Label1 = nullptr; // hint
    QLabel* Label2 = nullptr; // column header
    QLabel* Label3 = nullptr; // the engine's step
    QLabel* Label4 = nullptr; // brand words
    QListWidget* List1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* CommandFind = nullptr;
    QPushButton* CommandStopFind = nullptr;
    QPushButton* CommandCommFig = nullptr;
    QPushButton* CommandSetAll = nullptr;
    platform::WindowTimer Timer1;

    // Panel countdown: 0 idle, 1..3 counting, 255 panel opened.
    std::int16_t LoadWait = 0;

    void CommandFind_Click();
    void CommandStopFind_Click();
    void CommandCommFig_Click();
    void CommandSetAll_Click();
    void List1_DblClick();
    void Timer1_Timer();

    // The engine of the running search, or nullptr.
    FindTxComm* Engine() const { return engine_.get(); }
    // Called by the engine when it unloads itself.
    void EngineUnloaded(FindTxComm* engine);
    // Engines that have unloaded but are not destroyed yet.
    std::size_t UnloadedEngines() const { return unloaded_.size(); }

    static const QString kColumnHeader;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void ShowIdleButtons();
    // Destroys the unloaded engines none of whose handlers is running.
    void ReapEngines();

    std::unique_ptr<FindTxComm> engine_;
    std::vector<std::unique_ptr<FindTxComm>> unloaded_;
};

} // namespace ktrf
