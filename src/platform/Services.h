#pragma once

#include <QString>

namespace ktrf::platform {

class PerfCounter;
class ProcessPriority;
class ProgramDir;
class MessageBoxes;
class MessageLoop;
class ProgramEnd;
class TimerFactory;
class SerialDeviceFactory;
class PortQuery;
class FileDialogs;

// The platform services the windows and engines use. One set is installed for the run:
// the system's in the program, simulated ones in tests.
struct Services {
    PerfCounter* counter = nullptr;
    ProcessPriority* priority = nullptr;
    ProgramDir* programDir = nullptr;
    MessageBoxes* messageBoxes = nullptr;
    MessageLoop* messageLoop = nullptr;
    ProgramEnd* programEnd = nullptr;
    TimerFactory* timers = nullptr;
    SerialDeviceFactory* serial = nullptr;
    PortQuery* ports = nullptr;
    FileDialogs* fileDialogs = nullptr;
};

const Services& services();
void installServices(const Services& s);
// Installs the system back ends (kept for the rest of the process).
void installSystemServices();

// Shorthands for the calls the windows make most.
void DoEvents();
void ShowMessage(const QString& text, const QString& title, bool critical);
// Shows the open or save dialog; an empty result means cancelled.
QString AskFileName(bool save, const QString& filter, const QString& defaultSuffix);

} // namespace ktrf::platform
