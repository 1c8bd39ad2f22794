/*
 * Implements the chained window. It deletes itself when closed and shows itself as a transient of
 * its opener's top-level window. On an accepted close it enables the opener again through the
 * overridable Form_QueryUnload.
 */
#include "search/ChainedWindow.h"

#include <QCloseEvent>
#include <QWindow>

namespace ktrf {

ChainedWindow::ChainedWindow(QWidget* opener) : QWidget(nullptr, Qt::Dialog), opener_(opener) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChainedWindow::showAboveOpener() {
    if (opener_ != nullptr) {
        QWidget* top = opener_->window();
        winId(); // the native window must exist before it can be given a transient parent
        if (top->windowHandle() != nullptr && windowHandle() != nullptr) {
            windowHandle()->setTransientParent(top->windowHandle());
        }
    }
    show();
    raise();
    activateWindow();
}

void ChainedWindow::Form_QueryUnload() {
    if (opener_ != nullptr) {
        opener_->setEnabled(true);
    }
}

void ChainedWindow::closeEvent(QCloseEvent* event) {
    // A disabled window refuses the close, so its opener stays disabled as well.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    Form_QueryUnload();
    event->accept();
}

} // namespace ktrf
