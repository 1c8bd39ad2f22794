#include "panels/PanelDesigns.h"

#include "panels/k4210/K4210Design.h"

#include <array>

namespace ktrf {

namespace {

// One line per window: {&kXxxDesign, kXxxCounts},
constexpr std::array<RegisteredDesign, 1> kDesigns{{
    {&kK4210Design, kK4210Counts},
}};

} // namespace

std::span<const RegisteredDesign> AllPanelDesigns() {
    return kDesigns;
}

} // namespace ktrf
