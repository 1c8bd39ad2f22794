#pragma once

#include <QComboBox>

class QFontMetrics;

namespace ktrf {

// Fills Cbo with the entries of every serial port and selects the first.
void ListComPorts(QComboBox* Cbo);

// A port entry as it fits in `width` pixels: whole when it fits, else with the middle of its
// device name left out, so that the "(COMn)" a port is chosen by stays whole.
QString ShownPortEntry(const QString& entry, const QFontMetrics& metrics, int width);

// A drop-down list of port entries narrower than its longest entry: the closed box shows the
// chosen entry with its COM number whole (see ShownPortEntry), the open list every entry
// whole. Its items and current text stay the whole entries. Device names are Latin: they are
// drawn in a Latin face, where an ellipsis stands on the baseline (the CJK faces the windows'
// captions fall back to draw it raised, at mid-height).
class PortComboBox final : public QComboBox {
public:
    explicit PortComboBox(QWidget* parent);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ktrf
