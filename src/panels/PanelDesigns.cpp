#include "panels/PanelDesigns.h"

#include "panels/v3238/V3238Design.h"

#include <array>

namespace ktrf {

namespace {

// One line per window: {&kXxxDesign, kXxxCounts},
const std::array kDesigns{
    RegisteredDesign{&V3238Design(), V3238FamilyCounts()}, // V3238 window
};

} // namespace

std::span<const RegisteredDesign> AllPanelDesigns() {
    return kDesigns;
}

} // namespace ktrf
