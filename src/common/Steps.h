#pragma once

// The named steps of the two state machines and of the exchange in flight. Their values are
// the numbers the shared records carry (CommStep, FindStep, CommState), so a panel that posts
// a plain number and the code that reads a name agree.

#include <cstdint>

namespace ktrf {

// The request scheduler's mailbox codes (CommStep).
enum class Step : std::uint8_t {
    Scan = 0,          // the cyclic scan (or the monitor's staged frame)
    StartDownload = 1, // posted by a panel's download
    DownloadRegisters = 2,
    DownloadCoils = 3,
    EndOfRequest = 4, // nothing sent; back to the scan
    ChangeSent = 5,   // the communication change went out: close the port
    // Single-coil writes posted by the auto-tune buttons (10 + button) and by the switch
    // pictures (20 + channel); the scheduler treats them alike.
    AutoTune0 = 10,
    AutoTune1 = 11,
    AutoTune2 = 12,
    AutoTune3 = 13,
    SwitchCoil0 = 20,
    SwitchCoil1 = 21,
    SwitchCoil2 = 22,
    SwitchCoil3 = 23,
    // Waits with the port closed after the change went out.
    PortClosed0 = 50,
    PortClosed1 = 51,
    PortClosed2 = 52,
    PortClosed3 = 53,
    TurnRowBack = 54,
    ReopenAtNewSettings = 61,
    // Waits after the reopen at the new settings.
    Reopened0 = 62,
    Reopened1 = 63,
    Reopened2 = 64,
    RestartDownload = 65,
};

constexpr std::uint8_t StepValue(Step s) {
    return static_cast<std::uint8_t>(s);
}
constexpr Step StepOf(std::uint8_t code) {
    return static_cast<Step>(code);
}

// The bus search's step machine (FindStep).
enum class SearchStep : std::uint8_t {
    FirstRate = 1,  // 19200 first, when it is chosen
    NextRate = 2,   // the lowest rate bit left
    NextFormat = 3, // the lowest format bit left at this rate
    PortClosed = 44,
    OpenAtSetting = 45,
    Opened = 60,
    PollStation = 61,
    End = 255,
};

constexpr std::uint8_t SearchStepValue(SearchStep s) {
    return static_cast<std::uint8_t>(s);
}

// The exchange in flight (CommState).
enum class Exchange : std::uint8_t {
    Ready = 0,
    Rejected = 1,
    Accepted = 2,
    Awaiting = 4,
};

constexpr std::uint8_t ExchangeValue(Exchange e) {
    return static_cast<std::uint8_t>(e);
}

} // namespace ktrf
