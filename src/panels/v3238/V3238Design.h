#pragma once

// The layout and register map of the two-channel window (V3238T, V3238R, V3338T).

#include "panels/DesignRow.h"
#include "panels/PanelDesigns.h"

#include <span>

namespace ktrf {

const PanelDesign& V3238Design();
// How many controls of each bound family and each array its handlers index the design holds.
std::span<const FamilyCount> V3238FamilyCounts();

} // namespace ktrf
