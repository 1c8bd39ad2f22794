#pragma once

// The layout and register map of the two-channel window (V3238T, V3238R, V3338T).

#include "panels/DesignRow.h"

namespace ktrf {

const PanelDesign& V3238Design();

} // namespace ktrf
