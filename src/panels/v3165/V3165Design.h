#pragma once

// The layout and register map of the four-channel window (V3165T, V3165R).

#include "panels/DesignRow.h"
#include "panels/PanelDesigns.h"

namespace ktrf {

const PanelDesign& V3165Design();

// The bound controls the window holds: 70 text boxes, lists, check and option boxes, the six
// pictures of the switch diagram, and the diagram's three click areas.
inline constexpr FamilyCount kV3165Counts[] = {
    {"TextDReg", 44},      {"CheckMReg", 20},      {"CheckDx", 0},         {"ImageMReg", 0},
    {"OptionMRegOn", 1},   {"OptionMRegOff", 1},   {"ComboxD", 3},         {"ComboxDInType", 1},
    {"Image_k1Out_ON", 1}, {"Image_k1Out_OFF", 1}, {"Image_Sel_ON", 1},    {"Image_Sel_OFF", 1},
    {"Image_k2Out_ON", 1}, {"Image_k2Out_OFF", 1}, {"PID_MRegCommBox", 3}, {"ALM_MRegCommBox", 0},
};

} // namespace ktrf
