/*
 * Lists each parameter window's design with the per-array control counts it is expected to hold,
 * for the checks run over all designs.
 */
#include "panels/PanelDesigns.h"

#include "panels/k4210/K4210Design.h"
#include "panels/v3165/V3165Design.h"
#include "panels/v3238/V3238Design.h"

#include <array>

namespace ktrf {

namespace {

// One line per window: {&kXxxDesign, kXxxCounts},
const std::array<RegisteredDesign, 3> kDesigns{{
    {&kK4210Design, kK4210Counts},
    {&V3165Design(), kV3165Counts},
    {&V3238Design(), V3238FamilyCounts()},
}};

} // namespace

// The span views a namespace-scope table, so it stays valid for the program's life.
std::span<const RegisteredDesign> AllPanelDesigns() {
    return kDesigns;
}

} // namespace ktrf
