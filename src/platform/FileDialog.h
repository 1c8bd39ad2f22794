#pragma once

#include <QString>

namespace ktrf::platform {

enum class FileDialogMode { Open, Save };

// An open or save dialog. Showing one lets the message loop run, so timers and receive events
// go on while it is open; any window may close and be deleted meanwhile, so the dialog belongs
// to none.
struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    // The filter as the windows give it, "(*.ini) |*.ini": a description, "|", a pattern.
    QString filter;
    // Added to a name typed without a suffix when saving ("ini").
    QString defaultSuffix;
    // The name the dialog opens with; the windows always clear it first.
    QString fileName;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's path, or an empty text when the user cancelled.
    virtual QString ask(const FileDialogRequest& request) = 0;
};

class SystemFileDialogs final : public FileDialogs {
public:
    // Needs the application object. Made with the program, it follows from then on which
    // window the user works in: even its first dialog opens over the right one.
    SystemFileDialogs();
    QString ask(const FileDialogRequest& request) override;
};

} // namespace ktrf::platform
