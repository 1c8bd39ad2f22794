#pragma once

// A bound control's Tag declares what it shows: "[D]47;[Max]60;[Min]1;". The lookups here are
// pure text work, shared by the binding, the input check and the windows' click handlers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ktrf {

// The value of the first item with that key, or empty when the key does not occur or no ";"
// follows it.
std::string_view GetTagItem(std::string_view Key, std::string_view Tag);

// True when Value lies within the Tag's [Min] and [Max] (both inclusive; a missing or empty
// item leaves that side open).
bool InTagLimits(std::string_view Tag, std::int32_t Value);

// A Tag value as a decimal whole number (optional sign, digits, nothing else), or nothing.
std::optional<std::int32_t> TagNumber(std::string_view text);

// A Tag as the binding uses it, parsed once when the window is built.
struct ParsedTag {
    bool wellFormed = false; // the family's key is present and its value usable
    bool readOnly = false;   // "[OR]" anywhere in the Tag
    int address = 0;         // register of [D] / [Dx], coil of [M]
    int bit = 0;             // [Dx] only
    int dot = 1;             // [Dot], 1 when absent
};

// Parses Tag for a control whose family's key item is Key ("[D]", "[Dx]" or "[M]").
ParsedTag ParseTag(std::string_view Tag, std::string_view Key);

} // namespace ktrf
