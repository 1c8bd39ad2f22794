/*
 * Implements the switch diagram behaviour: SwitchClick toggles one coil in MReg and posts it as a
 * request, while AfterOpen, CollectPending and AfterFullRepaint keep a file's diagram coils in
 * pending_ between an Open and the next full repaint.
 */
#include "panels/DiagramPanel.h"

#include "common/SharedState.h"
#include "panels/PanelTag.h"

namespace ktrf {

namespace {
constexpr std::uint8_t kSwitchCode = 20;
}

DiagramPanel::DiagramPanel(const PanelDesign& design, int atCount, int firstDiagramCoil,
                           int diagramCoils, QWidget* parent)
    : PanelWindow(design, atCount, parent), firstDiagramCoil_(firstDiagramCoil),
      diagramCoils_(diagramCoils) {}

void DiagramPanel::SwitchClick(std::string_view area, std::uint8_t offset, int Index) {
    if (closed()) {
        return;
    }
    const BoundControl* clicked = Bound(area, Index);
    if (clicked == nullptr || clicked->row == nullptr) {
        return;
    }
    const auto base = TagNumber(GetTagItem("[M]", clicked->row->tag));
    if (!base || RequestPending()) {
        return;
    }
    // Example: a Tag channel-1 coil of 100 and offset 2 toggle coil 102 and post request code 22.
    const std::int32_t coil = *base + offset;
    if (coil < 0 || coil >= kImageSize) {
        return;
    }
    auto& state = MReg[static_cast<std::size_t>(coil)];
    state = !state;
    CoilAddr = static_cast<std::int16_t>(coil);
    CoilValue = state;
    CommStep = static_cast<std::uint8_t>(kSwitchCode + offset);
    RepaintAll();
}

void DiagramPanel::RepaintAll() {
    FullRepaint();
}

void DiagramPanel::AfterFullRepaint() {
    pending_.clear();
}

void DiagramPanel::AfterOpen() {
    // Copies the diagram coils just after an Open, so CollectPending can put them back after the
    // poll has replaced them.
    pending_.assign(static_cast<std::size_t>(diagramCoils_), false);
    for (int i = 0; i < diagramCoils_; ++i) {
        pending_[static_cast<std::size_t>(i)] =
            MReg[static_cast<std::size_t>(firstDiagramCoil_ + i)];
    }
}

void DiagramPanel::CollectPending() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        // Writes nothing once AfterFullRepaint has emptied pending_.
        MReg[static_cast<std::size_t>(firstDiagramCoil_) + i] = pending_[i];
    }
}

} // namespace ktrf
