/*
 * Holds the one process-wide Services set behind services(), lets it be replaced as a whole, and
 * gives the windows short wrappers that call through it.
 */
#include "platform/Services.h"

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/PerfCounter.h"
#include "platform/PortQuery.h"
#include "platform/ProcessPriority.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramEnd.h"
#include "platform/QtSerialDevice.h"
#include "platform/QtTimerBackend.h"

namespace ktrf::platform {

namespace {
Services g_services;
}

const Services& services() {
    return g_services;
}

void installServices(const Services& s) {
    // Only the struct of pointers is copied, so the back ends it points to must outlive their use.
    g_services = s;
}

void installSystemServices() {
    // These are function statics, so the back ends live until the process ends, and a second call
    // installs the same objects again.
    static SystemPerfCounter counter;
    static SystemProcessPriority priority;
    static SystemProgramDir programDir;
    static SystemMessageBoxes boxes;
    static SystemMessageLoop loop;
    static SystemProgramEnd end;
    static QtTimerFactory timers;
    static QtSerialDeviceFactory serial;
    static SystemPortQuery ports;
    static SystemFileDialogs fileDialogs;
    installServices(Services{&counter, &priority, &programDir, &boxes, &loop, &end, &timers,
                             &serial, &ports, &fileDialogs});
}

void DoEvents() {
    // These dereference the installed pointers without a check, so one of the install functions
    // must run first.
    g_services.messageLoop->doEvents();
}

void ShowMessage(const QString& text, const QString& title, bool critical) {
    g_services.messageBoxes->show({text, title, critical ? MsgIcon::Critical : MsgIcon::None});
}

QString AskFileName(bool save, const QString& filter, const QString& defaultSuffix) {
    FileDialogRequest request;
    request.mode = save ? FileDialogMode::Save : FileDialogMode::Open;
    request.filter = filter;
    request.defaultSuffix = defaultSuffix;
    return g_services.fileDialogs->ask(request);
}

} // namespace ktrf::platform
