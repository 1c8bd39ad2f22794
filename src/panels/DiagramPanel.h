#pragma once

// The V3238 and V3165 windows share their output switch diagram and what it does: a click on
// a switch writes its coil to the module at once, and the coils the diagram shows, which no
// control collects, follow an opened file until the next full repaint.

#include "panels/PanelWindow.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ktrf {

class DiagramPanel : public PanelWindow {
protected:
    // Coils firstDiagramCoil .. firstDiagramCoil + diagramCoils - 1 are the ones the diagrams
    // show inside the download range.
    DiagramPanel(const PanelDesign& design, int atCount, int firstDiagramCoil, int diagramCoils,
                 QWidget* parent = nullptr);

    // The switch under click area `area` (Index): its Tag's channel-1 coil plus `offset` is
    // toggled and posted as request code 20 + offset, then everything is repainted. A click
    // while a request is pending changes nothing, so the picture keeps showing what was sent.
    void SwitchClick(std::string_view area, std::uint8_t offset, int Index);
    // Every bound control from the images again; diagram coils an Open left pending go too.
    void RepaintAll();

    void AfterFullRepaint() override;
    void AfterOpen() override;
    void CollectPending() override;

private:
    int firstDiagramCoil_;
    int diagramCoils_;
    // The diagram coils of a file just opened (empty: none pending), kept because the poll
    // replaces the images' copy within a cycle while the pictures still show the file's.
    std::vector<bool> pending_;
};

} // namespace ktrf
