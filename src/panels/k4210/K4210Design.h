#pragma once

#include "panels/DesignRow.h"

namespace ktrf {

// The layout, captions and Tags of the K4210 window (K4210T, K4210R).
const PanelDesign& K4210Design();

} // namespace ktrf
