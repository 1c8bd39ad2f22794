#pragma once

// The bus search engine: tries every chosen baud rate and data format and, at each, asks
// every chosen station for its model code and version, one station per 150 ms tick. It lists
// each module that answers with a known model code in the search window.

#include "common/ModelTable.h"
#include "common/Steps.h"
#include "engine/RtuFrames.h"
#include "engine/SerialLink.h"
#include "platform/SerialControl.h"
#include "platform/WindowTimer.h"

#include <QString>
#include <array>
#include <cstdint>

namespace ktrf {

class FormFind;

// The rates of BaudMask not yet tried in this search, and the formats of FormatMask not yet
// tried at the current rate.
inline std::int16_t BaudLeft = 0;
inline std::int16_t FormatLeft = 0;

// A model code that the search accepts, with the name by which the rest of the system knows
// the module and the description shown in the result list.
struct ModelCodeEntry {
    std::int16_t code;
    const char* name;
    const char* description;
};
// The models of the model table that have a code, in the table's order.
const std::array<ModelCodeEntry, kIdentifiedModels>& ModelCode();
const ModelCodeEntry* FindModelCode(std::int16_t code);

// The identification request to `station`: read holding registers 0 and 1, model code and
// version; its threshold is the length of the answer.
RtuRequest IdRequest(int station);
// The result list's line of result row `row`, laid out to stand under the column header.
QString SearchListLine(int row, const QString& description);

// The engine "window" of one search. It is never shown, so it needs no widget: it owns its
// serial control and its 150 ms timer, and reaches into the search window that loaded it.
// It unloads itself at the end of the search; the search window destroys it once none of
// its handlers is running any more (see Busy()).
class FindTxComm final {
public:
    explicit FindTxComm(FormFind& form);
    ~FindTxComm();
    FindTxComm(const FindTxComm&) = delete;
    FindTxComm& operator=(const FindTxComm&) = delete;

    bool StartComm(QString& comName, QString& comSettings, QString& commandTT,
                   QString& deviceAddress) {
        return link_.StartComm(comName, comSettings, commandTT, deviceAddress);
    }
    void StopComm() { link_.StopComm(); }

    // The end of the search: closes the port, puts the search window back to idle and
    // unloads the engine. Runs once; later calls do nothing.
    void EndSearch();
    // The search window has started a new search while this engine was still ending: from
    // now on it leaves the window alone.
    void Supersede() { superseded_ = true; }

    // Loaded from construction until the end of the search.
    bool Loaded() const { return !ended_; }
    // One of the engine's handlers is on the stack (it let the message loop run).
    bool Busy() const { return depth_ > 0; }

    // State of the step machine.
    std::uint8_t FindStep = 1;
    std::int16_t FindStation = 0;
    std::int32_t FindBaud = 0;
    QString FindFormat;

    platform::SerialControl MSCommZ;
    platform::WindowTimer Timer1;

    void Timer1_Timer();
    void MSCommZ_OnComm();

private:
    // Polls the next station of the pass; false when the pass is over.
    bool PollStation();
    void Go(SearchStep step) { FindStep = SearchStepValue(step); }
    // Shows the port failure and has the search end at its next tick.
    void ReportPortFailure();
    void AdvanceProgress();
    // The next station of the partial range after `from` (a bit index), or 255 for none.
    static int NextMarkedStation(int from);

    FormFind& form_;
    SerialLink link_;
    int depth_ = 0;
    bool ended_ = false;
    bool superseded_ = false;
};

} // namespace ktrf
