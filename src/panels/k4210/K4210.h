#pragma once

// The parameter window of the four-channel modules K4210T and K4210R. Each channel and each
// alarm output has a switch diagram of its own; pages only show and hide controls, never
// repaint them. The external-start switches are written to the module at once; the other
// switches are pending edits (their pictures) until the next Download.

#include "panels/PanelWindow.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ktrf {

class K4210 final : public PanelWindow {
public:
    K4210();
    ~K4210() override;

    // Shows the page of channel Index + 1 (0..3): its six boxes and its switch diagram.
    void KwSetCHsel_Click(int Index) override;
    // Shows the page of alarm output Index + 1 (0..1): its source matrix and its diagram.
    void CommandALM_Click(int Index);
    // Shows the per-channel input types; Command4 hides them.
    void Command3_Click();
    void Command4_Click();
    // One switch of a diagram, by element number 0..17.
    void ImageMRegCommBox_Click(int Index);

    // The external-start coil of a switch element, if it is one of the six.
    static std::optional<std::int16_t> ExternalStartCoil(int Index);

    // The module-wide list's entry that stands for per-channel input types.
    static constexpr int kPerChannelEntry = 9;
    static constexpr int kChannels = 4;

protected:
    void LoadOwn() override;
    void TickLast() override;
};

} // namespace ktrf
