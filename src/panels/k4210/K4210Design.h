#pragma once

#include "panels/DesignRow.h"
#include "panels/PanelDesigns.h"

namespace ktrf {

// The layout, captions and Tags of the K4210 window (K4210T, K4210R), and how many controls
// of each bound family it holds.
extern const PanelDesign kK4210Design;
extern const FamilyCount kK4210Counts[8];

} // namespace ktrf
