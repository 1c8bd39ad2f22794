/*
 * Text lookups over a control's Tag string. GetTagItem cuts out one item's value and TagNumber
 * reads it as a 32-bit whole. InTagLimits and ParseTag build on these two to check a typed value
 * and to fill the binding's fields.
 */
#include "panels/PanelTag.h"

#include <charconv>

namespace ktrf {

// Takes the first match of Key anywhere in Tag, up to the next ";": Key "[Max]" in
// "[D]47;[Max]60;[Min]1;" gives "60".
std::string_view GetTagItem(std::string_view Key, std::string_view Tag) {
    if (Key.empty()) {
        return {};
    }
    const auto at = Tag.find(Key);
    if (at == std::string_view::npos) {
        return {};
    }
    const auto start = at + Key.size();
    const auto end = Tag.find(';', start);
    if (end == std::string_view::npos) {
        return {};
    }
    return Tag.substr(start, end - start);
}

// from_chars takes a leading "-" but no "+", so one "+" is stripped here and a second one is
// refused. "+12" gives 12; "++1", "12a" and values past 32 bits give nothing.
std::optional<std::int32_t> TagNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+') {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const auto* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value);
    if (ec != std::errc{} || ptr != last) {
        return std::nullopt;
    }
    return value;
}

bool InTagLimits(std::string_view Tag, std::int32_t Value) {
    // A limit that is not a number is treated as absent: the design data carries none, and an
    // unreadable limit must not lock the user out of every value.
    if (const auto max = TagNumber(GetTagItem("[Max]", Tag)); max && Value > *max) {
        return false;
    }
    if (const auto min = TagNumber(GetTagItem("[Min]", Tag)); min && Value < *min) {
        return false;
    }
    return true;
}

// readOnly is set before any check, so a Tag that fails to parse still reports [OR]. Every later
// failure returns early with wellFormed left false.
ParsedTag ParseTag(std::string_view Tag, std::string_view Key) {
    ParsedTag parsed;
    parsed.readOnly = Tag.find("[OR]") != std::string_view::npos;
    const std::string_view value = GetTagItem(Key, Tag);
    if (value.empty()) {
        return parsed;
    }
    std::optional<std::int32_t> address;
    // A [Dx] value is "address,bit": "[Dx]12,3;" gives address 12 and bit 3. No comma, or a bit
    // outside 0..15, leaves the Tag malformed.
    if (Key == "[Dx]") {
        const auto comma = value.find(',');
        if (comma == std::string_view::npos) {
            return parsed;
        }
        address = TagNumber(value.substr(0, comma));
        const auto bit = TagNumber(value.substr(comma + 1));
        if (!bit || *bit < 0 || *bit > 15) {
            return parsed;
        }
        parsed.bit = *bit;
    } else {
        address = TagNumber(value);
    }
    if (!address || *address < 0 || *address > 65535) {
        return parsed;
    }
    parsed.address = *address;
    // A [Dot] item, when present, must be a nonzero 16-bit number; otherwise the Tag stays
    // malformed even with a good address.
    if (const std::string_view dot = GetTagItem("[Dot]", Tag); !dot.empty()) {
        const auto k = TagNumber(dot);
        if (!k || *k == 0 || *k < -32768 || *k > 32767) {
            return parsed;
        }
        parsed.dot = *k;
    }
    parsed.wellFormed = true;
    return parsed;
}

} // namespace ktrf
