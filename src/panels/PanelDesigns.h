#pragma once

// Every parameter window's design table, for the checks that hold for all of them (every Tag
// well formed, no two setting controls on one register) and for the benchmark.

#include "panels/DesignRow.h"

#include <span>
#include <string_view>

namespace ktrf {

// How many controls of one array a design is meant to hold.
struct FamilyCount {
    std::string_view array;
    int count = 0;
};

struct RegisteredDesign {
    const PanelDesign* design = nullptr;
    // Checked where given; empty: the design's counts are not checked.
    std::span<const FamilyCount> expectedCounts{};
};

std::span<const RegisteredDesign> AllPanelDesigns();

} // namespace ktrf
