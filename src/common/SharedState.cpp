/*
 * Puts the shared records back to their zero start values: numbers to 0, flags to false, strings
 * and byte arrays to empty, and each fixed-size array filled with its zero value.
 */
#include "common/SharedState.h"

namespace ktrf {

void ResetSharedState() {
    DReg.fill(0);
    MReg.fill(false);
    // fill(false) on a FlagList clears its bit words and its summary alike, so next() finds
    // nothing afterwards.
    DMonitor.fill(false);
    MMonitor.fill(false);
    MonitorScan = false;
    MonitorDEnd = MonitorMEnd = 0;
    DRegStart = DRegEnd = MRegStart = MRegEnd = 0;
    CommStep = 0;
    CoilAddr = 0;
    CoilValue = false;
    SetCommReq = false;
    RespDelay = 0;
    DownFromCopy = false;
    DownDReg.fill(0);
    DownMReg.fill(false);
    // An empty CommChangeOldFormat means no communication change is kept to restore.
    CommChangeOldAddr.clear();
    CommChangeOldBaud = 0;
    CommChangeOldFormat.clear();
    ReadCycles = 0;
    WriteAck = false;
    Watchdog = 0;
    DownCount = 0;
    DownloadFailed = false;
    RangeAnswered = 0;
    ModuleName.fill(QString());
    ModuleVer.fill(0);
    ModuleAddr.fill(QString());
    ModuleBaud.fill(0);
    ModuleFormat.fill(QString());
    SelModule = 0;
    ComName.clear();
    CommRun = false;
    // A CommState of 0 reads as ready.
    CommState = 0;
    SlaveAddr = 0;
    ScanList = 0;
    RegPtr = 0;
    TxBuf.clear();
    TxFunc = 0;
    ReqCount = 0;
    WriteReq = false;
    WriteBuf.fill(0);
    WriteLen = 0;
    BaudMask = 0;
    FormatMask = 0;
    SearchRange = 0;
    LocalEnable.fill(0);
    SearchStop = false;
    Language = 0;
    PIDChSel = 0;
    ALMChSel = 0;
    ChartScale = 0.0;
    PenColor.fill(0);
}

} // namespace ktrf
