#include "panels/PanelDesigns.h"

#include "panels/v3165/V3165Design.h"

#include <array>

namespace ktrf {

namespace {

// One line per window: {&kXxxDesign, kXxxCounts},
const std::array<RegisteredDesign, 1> kDesigns{{
    {&V3165Design(), kV3165Counts},
}};

} // namespace

std::span<const RegisteredDesign> AllPanelDesigns() {
    return kDesigns;
}

} // namespace ktrf
