#pragma once

// A parameter window's controls, built from its design table. The Tag binding, the input
// check and the windows' own handlers find controls here by array name and index.

#include "panels/DesignRow.h"

#include <QWidget>
#include <string_view>
#include <vector>

namespace ktrf {

// The binding family of a control, resolved once when the window is built.
enum class Family : std::uint8_t {
    None, // not bound
    TextDReg,
    CheckMReg,
    CheckDx,
    ImageMReg,
    OptionMRegOn,
    OptionMRegOff,
    ComboxD,
    ComboxDInType,
    OutputPicturePid, // Image_k1Out_*, Image_Sel_*, Image_k2Out_*: coil = [M] + PIDChSel
    OutputPictureAlm, // Image_ALM_*: coil = [M] + ALMChSel
    ClickArea,        // PID_MRegCommBox, ALM_MRegCommBox: [M] read by the window's handler
};

struct BoundControl {
    const DesignRow* row = nullptr; // array, index, tag
    QWidget* widget = nullptr;
    Family family = Family::None;
    // For the output pictures: shown while the coil is on (true) or off (false).
    bool showsOn = false;
};

class PanelForm : public QWidget {
public:
    // Builds every control of the design (captions by Language) into this window.
    explicit PanelForm(const PanelDesign& design, QWidget* parent = nullptr);
    ~PanelForm() override;

    const PanelDesign& Design() const { return design_; }
    // Every control, in the window's control order (the table's order).
    const std::vector<BoundControl>& Controls() const { return controls_; }

    // The control of that array name and index (-1: not an array element), or nullptr.
    QWidget* Control(std::string_view array, int index = -1) const;
    template <class T> T* Get(std::string_view array, int index = -1) const {
        return qobject_cast<T*>(Control(array, index));
    }

private:
    PanelDesign design_;
    std::vector<BoundControl> controls_;
};

} // namespace ktrf
