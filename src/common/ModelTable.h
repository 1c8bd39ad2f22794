#pragma once

// Everything the system knows about each module model apart from the panels' layouts: the
// code it reports in register 0, the search list's description, its input-type family, its
// parameter block, and whether it takes a change of its line settings. Every other place
// reads this one table.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ktrf {

// Which input-type list a model's panels offer.
enum class InputFamily : std::uint8_t { None, TC, RTD2, RTD3 };

// The registers and coils of a model's parameter block, ends included.
struct RegisterBlock {
    std::int16_t dStart, dEnd, mStart, mEnd;
};

struct ModelInfo {
    std::string_view name;
    // The code in register 0 by which the search identifies the model; nullopt for models
    // the search does not list.
    std::optional<std::int16_t> code;
    // The search list's description (empty without a code).
    std::string_view description;
    InputFamily family;
    std::optional<RegisterBlock> block;
    // Registers 95..99 take a new station, baud rate and data format.
    bool takesCommChange;
    // The thermocouple list gets the per-channel entry (firmware 2.26 on).
    bool perChannelInput;
    // The input type is fixed at the factory: its list is shown disabled.
    bool fixedInputType;
};

namespace model_table_detail {
constexpr RegisterBlock kV3{20, 99, 64, 79};
constexpr RegisterBlock kK4210{20, 85, 64, 79};
constexpr RegisterBlock kK7510{20, 89, 64, 83};
constexpr std::string_view kTC4 = "4-CH Temperature control module (T.C)";
constexpr std::string_view kRTD4 = "4-CH Temperature control module (2-RTD)";
constexpr std::string_view kTC2 = "2-CH Temperature control module (T.C)";
constexpr std::string_view kRTD2 = "2-CH Temperature control module (2-RTD)";
} // namespace model_table_detail

// clang-format off
inline constexpr std::array<ModelInfo, 20> kModels{{
//   name        code    description                  family             block                       change per-ch fixed
    {"K4210T",   0x1000, model_table_detail::kTC4,    InputFamily::TC,   model_table_detail::kK4210, false, true,  false},
    {"K4210R",   0x1001, model_table_detail::kRTD4,   InputFamily::RTD2, model_table_detail::kK4210, false, false, false},
    {"V3165T",   0x2200, model_table_detail::kTC4,    InputFamily::TC,   model_table_detail::kV3,    true,  false, false},
    {"V3165R",   0x2201, model_table_detail::kRTD4,   InputFamily::RTD2, model_table_detail::kV3,    true,  false, false},
    {"V3238T",   0x2202, model_table_detail::kTC2,    InputFamily::TC,   model_table_detail::kV3,    true,  false, false},
    {"V3238R",   0x2203, model_table_detail::kRTD2,   InputFamily::RTD2, model_table_detail::kV3,    true,  false, false},
    {"V3338T",   0x2206, model_table_detail::kTC2,    InputFamily::TC,   model_table_detail::kV3,    false, false, false},
    {"K7510T",   {},     {},                          InputFamily::TC,   model_table_detail::kK7510, false, true,  false},
    {"K7510R",   {},     {},                          InputFamily::RTD2, model_table_detail::kK7510, false, false, false},
    {"K4270T",   {},     {},                          InputFamily::TC,   {},                         false, false, false},
    {"K4243T",   {},     {},                          InputFamily::TC,   {},                         false, false, false},
    {"K7570T",   {},     {},                          InputFamily::TC,   {},                         false, false, false},
    {"K4270R",   {},     {},                          InputFamily::RTD2, {},                         false, false, false},
    {"K4243R",   {},     {},                          InputFamily::RTD2, {},                         false, false, false},
    {"K7570R",   {},     {},                          InputFamily::RTD2, {},                         false, false, false},
    {"K7520",    {},     {},                          InputFamily::RTD2, {},                         false, false, false},
    {"K4220",    {},     {},                          InputFamily::RTD3, {},                         false, false, false},
    {"K4256",    {},     {},                          InputFamily::RTD3, {},                         false, false, false},
    {"K4256L",   {},     {},                          InputFamily::RTD3, {},                         false, false, false},
    {"K4220CH1", {},     {},                          InputFamily::RTD3, {},                         false, false, true},
}};
// clang-format on

// The model of that name, or nullptr.
constexpr const ModelInfo* ModelNamed(std::string_view name) {
    for (const ModelInfo& m : kModels) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}
const ModelInfo* ModelNamed(const QString& name);

// The model that reports `code` in register 0, or nullptr.
constexpr const ModelInfo* ModelWithCode(std::int16_t code) {
    for (const ModelInfo& m : kModels) {
        if (m.code == code) {
            return &m;
        }
    }
    return nullptr;
}

inline constexpr std::size_t kIdentifiedModels = [] {
    std::size_t n = 0;
    for (const ModelInfo& m : kModels) {
        n += m.code ? 1 : 0;
    }
    return n;
}();

// Sets PanelRange for Model; false (and PanelRange untouched) for a model without a block.
bool SetRegRange(const QString& Model);
// Marks every register and coil from 0 up to the end of the block just set for the scan.
void InitMonitorFlags();

} // namespace ktrf
