#pragma once

#include <QWidget>

namespace ktrf {

// The one loaded instance of a window class, as the windows of the run are used: loaded on
// first use, and forgotten when it closes or is destroyed, so the next use loads a new one.
template <class W> class LoadedWindow {
public:
    W* get() const { return window_; }

    template <class Load> W* getOrLoad(Load load) {
        if (window_ == nullptr) {
            window_ = load();
        }
        return window_;
    }

    void forget(const W* window) {
        if (window_ == window) {
            window_ = nullptr;
        }
    }

private:
    W* window_ = nullptr;
};

// Shows a window and brings it to the front.
inline void ShowInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ktrf
