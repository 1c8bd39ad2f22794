#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace ktrf::testsupport {

// Starts the simulator program with its port-list links under `configHome` (the test's private
// XDG_CONFIG_HOME, so that the program under test finds them) and gives the port entry it
// prints first; empty when it did not start or printed nothing within five seconds.
QString StartSimProgram(QProcess& sim, const QString& program, const QString& configHome,
                        const QStringList& args);

// Lets the program's events run until `done` holds or `ms` milliseconds have passed; whether
// it holds.
bool WaitUntil(const std::function<bool()>& done, int ms);

} // namespace ktrf::testsupport
