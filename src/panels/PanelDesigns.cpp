#include "panels/PanelDesigns.h"

#include "panels/v3165/V3165Design.h"
#include "panels/v3238/V3238Design.h"

#include <array>

namespace ktrf {

namespace {

// One line per window: {&kXxxDesign, kXxxCounts},
const std::array<RegisteredDesign, 2> kDesigns{{
    {&V3165Design(), kV3165Counts},
    {&V3238Design(), V3238FamilyCounts()},
}};

} // namespace

std::span<const RegisteredDesign> AllPanelDesigns() {
    return kDesigns;
}

} // namespace ktrf
