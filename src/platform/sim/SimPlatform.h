#pragma once

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PortQuery.h"
#include "platform/ProcessPriority.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimSerialLine.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace ktrf::platform::sim {

// Message boxes that record what they were asked to show and return at once. A hook may act
// while a box "is open" (advance the clock, click a button), as a user would.
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    void show(const MsgBoxRequest& request) override;
    std::vector<MsgBoxRequest> shown;
    std::function<void(const MsgBoxRequest&)> whileOpen;
};

// File dialogs that answer from a script: each call takes the next answer (empty = cancelled;
// none left = cancelled) and records the request. A hook may act while the dialog "is open".
class ScriptedFileDialogs final : public FileDialogs {
public:
    QString ask(const FileDialogRequest& request) override;
    std::vector<FileDialogRequest> asked;
    std::vector<QString> answers;
    std::function<void(const FileDialogRequest&)> whileOpen;
};

class SimPortQuery final : public PortQuery {
public:
    QStringList names() override { return deviceNames; }
    // The simulated line's ports open by number; any listed number maps to a nominal path.
    QString devicePath(int comNumber) override {
        return QStringLiteral("/sim/COM%1").arg(comNumber);
    }
    QStringList deviceNames;
};

class SimProcessPriority final : public ProcessPriority {
public:
    void raiseToHigh() override { ++raised; }
    int raised = 0;
};

class SimProgramDir final : public ProgramDir {
public:
    QString path() const override { return folder.isEmpty() ? dir.path() : folder; }
    // A folder of the test's own; a test may set `folder` to one inside it (a program in a
    // build tree, a long path).
    QTemporaryDir dir;
    QString folder;
};

class SimProgramEnd final : public ProgramEnd {
public:
    void endProgram() override { ++endCalls; }
    bool ended() const override { return endCalls > 0; }
    int endCalls = 0;
};

// Everything a window or engine needs, simulated, and installed for the object's lifetime.
// By default the line has COM1 and the port list shows it.
class SimPlatform {
public:
    SimPlatform();
    ~SimPlatform();
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    SimClock clock;
    SimSerialLine line{clock};
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs fileDialogs;
    SimPortQuery ports;
    SimProcessPriority priority;
    SimProgramDir programDir;
    SimProgramEnd programEnd;

private:
    Services previous_;
};

} // namespace ktrf::platform::sim
