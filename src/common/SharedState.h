#pragma once

// The process-wide records through which the windows and the serial engines hand data to
// each other. They are plain variables, read and written directly by every window; only the
// one user-interface thread touches them. Everything starts at zero.

#include "common/FlagList.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace ktrf {

inline constexpr int kImageSize = 65536;
inline constexpr int kModuleRows = 257;

// RegisterImage: the connected module's holding registers and coils.
inline std::array<std::int16_t, kImageSize> DReg{};
inline std::array<bool, kImageSize> MReg{};

// MonitorFlags: what the cyclic scan reads.
inline FlagList DMonitor{};
inline FlagList MMonitor{};

// MonitorBound: the monitor window's scan bound, held apart from PanelRange (whose signed
// 16-bit fields cannot hold register 65535). While MonitorScan is set the scan is bounded by
// the last flagged holding register and coil instead of DRegEnd and MRegEnd.
inline bool MonitorScan = false;
inline std::int32_t MonitorDEnd = 0;
inline std::int32_t MonitorMEnd = 0;

// PanelRange: the parameter block of the open panel's model.
inline std::int16_t DRegStart = 0;
inline std::int16_t DRegEnd = 0;
inline std::int16_t MRegStart = 0;
inline std::int16_t MRegEnd = 0;

// PanelRequest: the mailbox from a panel to the request scheduler. A poster writes the
// fields first and CommStep last, and only while CommStep is 0.
inline std::uint8_t CommStep = 0;
inline std::int16_t CoilAddr = 0;
inline bool CoilValue = false;
inline bool SetCommReq = false;
inline std::int16_t RespDelay = 0;
// The values a Download writes when DownFromCopy is set: the panel's range as collected at
// the click, so that the reply to a poll sent before the click cannot replace them.
inline bool DownFromCopy = false;
inline std::array<std::int16_t, kImageSize> DownDReg{};
inline std::array<bool, kImageSize> DownMReg{};
// With a change of communication settings: the ModuleList row's station, baud rate and data
// format as they were before the Download put the new ones (as codes) into the row. The
// Download fills them when it posts; the engine puts them back into the row when it drops
// the change without sending it (a model that cannot take it, or the engine unloaded first).
// An empty CommChangeOldFormat means nothing was kept.
inline QString CommChangeOldAddr;
inline std::int32_t CommChangeOldBaud = 0;
inline QString CommChangeOldFormat;

// PanelFeedback: what the engine hands back to the open panel.
inline std::int16_t ReadCycles = 0;
inline bool WriteAck = false;
inline std::int16_t Watchdog = 0;
inline std::int16_t DownCount = 0;
// A block of the download posted last (or its change frame) got no accepted reply. The
// panel clears it when it posts a download.
inline bool DownloadFailed = false;
// Registers and coils of the panel's range that an accepted read reply has filled since the
// engine start. Until it reaches the range's size the images may still hold another module's
// values, whatever ReadCycles says.
inline std::int32_t RangeAnswered = 0;

// ModuleList: the search results; row k is line k of the result list.
inline std::array<QString, kModuleRows> ModuleName{};
inline std::array<std::int16_t, kModuleRows> ModuleVer{};
inline std::array<QString, kModuleRows> ModuleAddr{};
inline std::array<std::int32_t, kModuleRows> ModuleBaud{};
inline std::array<QString, kModuleRows> ModuleFormat{};
inline std::int16_t SelModule = 0;

// LinkState, shared by every engine window.
inline QString ComName;
inline bool CommRun = false;
inline std::uint8_t CommState = 0; // 0 ready, 4 reply awaited, 2 accepted, 1 rejected
inline std::int16_t SlaveAddr = 0;

// Scan position, reset by every StartComm.
inline std::uint8_t ScanList = 0; // 0 holding registers, 1 coils
inline std::int32_t RegPtr = 0;

// PendingRequest: the request in flight.
inline QByteArray TxBuf;
inline std::uint8_t TxFunc = 0;
inline std::int32_t ReqCount = 0;

// StagedWrite: one ready-made frame from the monitor window.
inline bool WriteReq = false;
inline std::array<std::uint8_t, 513> WriteBuf{};
inline std::int16_t WriteLen = 0;

// SearchSettings, kept in SysInf.dat.
inline std::int16_t BaudMask = 0;
inline std::int16_t FormatMask = 0;
inline std::uint8_t SearchRange = 0;
inline std::array<std::int32_t, 9> LocalEnable{};

// Other shared values.
inline bool SearchStop = false;
inline std::int16_t Language = 0; // 0 Chinese, 1 English
inline std::uint8_t PIDChSel = 0;
inline std::uint8_t ALMChSel = 0;
inline double ChartScale = 0.0;
inline std::array<std::uint8_t, 5> PenColor{};

// Puts every record back to its start value (for tests; the program never calls it).
void ResetSharedState();

} // namespace ktrf
