/*
 * Shows message boxes for the program. The constructor starts following which window is active.
 * show then builds a modal box with only an OK button, falling back to kDefaultTitle when no title
 * is given. It keeps the box over the active window and blocks in exec() until the box is closed.
 */
#include "platform/MessageBox.h"

#include "platform/BoxPlacement.h"

#include <QMessageBox>

namespace ktrf::platform {

SystemMessageBoxes::SystemMessageBoxes() {
    FollowActiveWindows();
}

void SystemMessageBoxes::show(const MsgBoxRequest& request) {
    QMessageBox box(request.icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    request.title.isEmpty() ? QString::fromLatin1(kDefaultTitle) : request.title,
                    request.text, QMessageBox::Ok, nullptr);
    KeepOverItsWindow(box);
    box.exec();
}

} // namespace ktrf::platform
