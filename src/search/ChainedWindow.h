#pragma once

#include <QPointer>
#include <QWidget>

namespace ktrf {

// A modeless window opened from another window that has disabled itself for the time being
// (search window -> search settings -> station picker). The window is top-level, not a Qt
// child of its opener, so that it stays usable while the opener is disabled; it is kept above
// the opener by the window manager. When it closes it enables its opener again. While it is
// itself disabled (because it has opened a window of its own) a close request is ignored, so
// that the chain is always closed from its far end.
class ChainedWindow : public QWidget {
public:
    QWidget* opener() const { return opener_; }

protected:
    explicit ChainedWindow(QWidget* opener);

    // Shows the window modeless above its opener.
    void showAboveOpener();

    // Runs when the window accepts a close request, before it is unloaded.
    virtual void Form_QueryUnload();

    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> opener_;
};

} // namespace ktrf
