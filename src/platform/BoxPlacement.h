#pragma once

#include <memory>

class QObject;
class QWidget;

namespace ktrf::platform {

// Where a message box or file dialog stands. It belongs to no window of the program (any window
// may be closed and deleted under it while its loop runs), yet it speaks for one: it is kept
// above, and centred on, that window while it is open.
class KeepOverItsWindow final {
public:
    explicit KeepOverItsWindow(QWidget& box);
    ~KeepOverItsWindow();
    KeepOverItsWindow(const KeepOverItsWindow&) = delete;
    KeepOverItsWindow& operator=(const KeepOverItsWindow&) = delete;

private:
    std::unique_ptr<QObject> follower_;
};

} // namespace ktrf::platform
