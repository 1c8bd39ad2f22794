#pragma once

#include "platform/MessageBox.h"
#include "platform/Services.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace ktrf::testsupport {

// The system back ends, installed for the object's lifetime, with a private port-list link
// folder (a temporary XDG_CONFIG_HOME, Qt's test mode left meanwhile) and message boxes
// recorded instead of shown, so that a failure never waits for a click.
class SystemServices {
public:
    SystemServices();
    ~SystemServices();
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    bool ok() const { return home_.isValid(); }
    const QString& configHome() const { return configHome_; }

    // Texts of the message boxes shown so far.
    std::vector<QString> shown;

private:
    struct Boxes final : platform::MessageBoxes {
        explicit Boxes(std::vector<QString>& out) : out_(out) {}
        void show(const platform::MsgBoxRequest& r) override { out_.push_back(r.text); }
        std::vector<QString>& out_;
    } boxes_{shown};
    QTemporaryDir home_;
    QString configHome_;
    QByteArray savedXdg_;
    platform::Services saved_;
    bool savedTestMode_;
};

} // namespace ktrf::testsupport
