#pragma once

// The parameter window of the four-channel modules V3165T and V3165R: the shared life cycle
// and commands of PanelWindow, plus the channel pages and the switch diagram of the selected
// channel, whose three switches are written to the module at once.

#include "panels/DiagramPanel.h"

#include <array>
#include <optional>

namespace ktrf {

class V3165 final : public DiagramPanel {
public:
    explicit V3165(QWidget* parent = nullptr);

    // Index 0..3 selects CH1..CH4.
    void KwSetCHsel_Click(int Index) override;
    // Index 0..2: output enable, change-over, external start of the selected channel.
    void PID_MRegCommBox_Click(int Index);

    static constexpr int kChannels = 4;
    static constexpr int kSwitches = 3;

protected:
    void LoadOwn() override;
    void TickFilling() override;
    void TickReady() override;
};

// Makes the window, not yet loaded.
PanelWindow* MakeV3165();

} // namespace ktrf
