#pragma once

// The layout and register map of the four-channel window (V3165T, V3165R).

#include "panels/DesignRow.h"

namespace ktrf {

const PanelDesign& V3165Design();

} // namespace ktrf
