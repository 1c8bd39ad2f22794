#include "panels/PanelDesigns.h"

#include <array>

namespace ktrf {

namespace {

// One line per window: {&kXxxDesign, kXxxCounts},
constexpr std::array<RegisteredDesign, 0> kDesigns{};

} // namespace

std::span<const RegisteredDesign> AllPanelDesigns() {
    return kDesigns;
}

} // namespace ktrf
