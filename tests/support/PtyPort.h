#pragma once

#include "platform/MessageBox.h"
#include "platform/Services.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace ktrf::testsupport {

// A real pseudo-terminal behind a COM number of its own (a link in a private link folder),
// with the system back ends installed for the object's lifetime. Message boxes are recorded
// instead of shown, so that a failure never waits for a click. The far end is master().
class PtyPort {
public:
    explicit PtyPort(int comNumber);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // False when the pseudo-terminal or its link could not be made.
    bool ok() const { return !entry_.isEmpty(); }
    // The port entry as the port list shows it, e.g. "pts/3 (COM201)".
    const QString& entry() const { return entry_; }
    const QString& slavePath() const { return slavePath_; }
    int master() const { return master_; }
    int slave() const { return slave_; }

    // Texts of the message boxes shown so far.
    std::vector<QString> shown;

private:
    struct Boxes final : platform::MessageBoxes {
        explicit Boxes(std::vector<QString>& out) : out_(out) {}
        void show(const platform::MsgBoxRequest& r) override { out_.push_back(r.text); }
        std::vector<QString>& out_;
    } boxes_{shown};
    QTemporaryDir home_;
    QByteArray savedXdg_;
    platform::Services saved_;
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString entry_;
};

} // namespace ktrf::testsupport
