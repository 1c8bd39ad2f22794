/*
 * Starts the simulator process under a private XDG_CONFIG_HOME and reads its first output line;
 * WaitUntil polls a condition while letting the program's events run.
 */
#include "SimProgram.h"

#include "platform/Services.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

namespace ktrf::testsupport {

QString StartSimProgram(QProcess& sim, const QString& program, const QString& configHome,
                        const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    sim.setProcessEnvironment(env);
    sim.start(program, args);
    if (!sim.waitForStarted(5000)) {
        return {};
    }
    QElapsedTimer t;
    t.start();
    // Waits up to five seconds, in 100 ms steps, for a whole line.
    while (!sim.canReadLine() && t.elapsed() < 5000) {
        sim.waitForReadyRead(100);
    }
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        platform::DoEvents();
        QThread::msleep(1);
    }
    // Checked once more, so a condition met at the deadline still counts.
    return done();
}

} // namespace ktrf::testsupport
