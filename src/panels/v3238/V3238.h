#pragma once

// The parameter window of the two-channel modules V3238T, V3238R and V3338T: two control
// channels shown one at a time, four alarm outputs with their source matrices, and two switch
// diagrams (the selected channel's control output, the selected alarm output) whose switches
// are written to the module at once.

#include "panels/DiagramPanel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ktrf {

class V3238 final : public DiagramPanel {
public:
    V3238();
    ~V3238() override;

    // Shows channel Index + 1 (0..1): its set-point and PID boxes and its output diagram.
    void KwSetCHsel_Click(int Index) override;
    // Shows alarm output Index + 1 (0..3): its source matrix and its output diagram.
    void CommandALM_Click(int Index);
    // Switches one coil of the selected channel's diagram (0 enable, 1 change-over, 2 start).
    void PID_MRegCommBox_Click(int Index);
    // Switches one coil of the selected alarm output's diagram.
    void ALM_MRegCommBox_Click(int Index);

    // The model shows no alarm outputs (V3338T).
    bool alarmsHidden() const { return alarmsHidden_; }

    // The diagrams' coils within the download range: output enable and change-over of both
    // channels (M64..M67) and of the four alarm outputs (M68..M75).
    static constexpr int kFirstDiagramCoil = 64;
    static constexpr int kDiagramCoils = 12;

protected:
    void LoadOwn() override;
    void TickFilling() override;
    void TickReady() override;

private:
    bool alarmsHidden_ = false;
    // Looked up once: the refresh shows or hides them every 100 ms.
    QWidget* outFrame_ = nullptr;
    QWidget* alarmOutFrame_ = nullptr;
};

// A new window, not yet loaded (the family table of the search window's hook).
PanelWindow* MakeV3238();

} // namespace ktrf
