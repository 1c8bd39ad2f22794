#pragma once

#include <QString>

class QWidget;

namespace ktrf::platform {

enum class MsgIcon { None, Critical };

// A modal message box with an OK button only. Showing one lets the message loop run, so
// timers and receive events go on while it is open; any window may close and be deleted
// meanwhile, so the box belongs to none.
struct MsgBoxRequest {
    QString text;
    QString title; // empty: the program's default title
    MsgIcon icon = MsgIcon::None;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void show(const MsgBoxRequest& request) = 0;
};

class SystemMessageBoxes final : public MessageBoxes {
public:
    // Needs the application object. Made with the program, it follows from then on which
    // window the user works in: even its first box opens over the right one.
    SystemMessageBoxes();
    void show(const MsgBoxRequest& request) override;
};

// The title a box gets when it has none of its own.
inline constexpr const char* kDefaultTitle = "KTRF";

} // namespace ktrf::platform
