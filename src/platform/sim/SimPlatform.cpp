/*
 * Implements the scripted message boxes and file dialogs, and installs the simulated services.
 * Each box or dialog records its request and delivers Qt's posted events before and after its
 * whileOpen hook. The platform installs its members as the services on construction and puts the
 * previous services back on destruction.
 */
#include "platform/sim/SimPlatform.h"

namespace ktrf::platform::sim {

void ScriptedMessageBoxes::show(const MsgBoxRequest& request) {
    shown.push_back(request);
    // An open box runs a message loop of its own.
    DeliverPostedEvents();
    if (whileOpen) {
        whileOpen(request);
    }
    DeliverPostedEvents();
}

QString ScriptedFileDialogs::ask(const FileDialogRequest& request) {
    asked.push_back(request);
    DeliverPostedEvents();
    if (whileOpen) {
        whileOpen(request);
    }
    DeliverPostedEvents();
    if (answers.empty()) {
        return {};
    }
    // The first answer is taken and removed, so the answers are used up in order.
    QString answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

SimPlatform::SimPlatform() : previous_(services()) {
    line.addPort(1);
    ports.deviceNames << QStringLiteral("Simulated RS-485 adapter (COM1)");
    installServices(Services{&clock, &priority, &programDir, &boxes, &clock, &programEnd, &clock,
                             &line, &ports, &fileDialogs});
}

SimPlatform::~SimPlatform() {
    installServices(previous_);
}

} // namespace ktrf::platform::sim
