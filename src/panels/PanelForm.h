#pragma once

// A parameter window's controls, built from its design table. The Tag binding, the input
// check and the windows' own handlers find controls here by array name and index.

#include "panels/DesignRow.h"
#include "panels/PanelTag.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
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

// The family a control array belongs to (exact, case-sensitive), and for the output pictures
// whether the picture shows the coil on.
Family FamilyOf(std::string_view array, bool* showsOn = nullptr);

struct BoundControl {
    const DesignRow* row = nullptr; // array, index, tag
    QWidget* widget = nullptr;
    Family family = Family::None;
    // For the output pictures: shown while the coil is on (true) or off (false).
    bool showsOn = false;
    // The Tag as parsed when the window was built (bound families only).
    ParsedTag tag{};
    // OptionMRegOn / OptionMRegOff: the other button of the pair (same index), if any.
    QWidget* partner = nullptr;
    // TextDReg: the register value the binding last turned into text, and that text. The
    // 100 ms refresh of an unchanged value then formats nothing (the box is still compared).
    mutable std::int32_t formattedRaw = kNotFormatted;
    mutable QString formatted;
    static constexpr std::int32_t kNotFormatted = INT32_MIN;
};

// A control's own flags, as the design and the windows set them: a picture on a hidden page
// is still "visible", a box in a disabled frame still "enabled".
inline bool OwnVisible(const QWidget* w) {
    return !w->isHidden();
}
inline bool OwnEnabled(const QWidget* w) {
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

class PanelForm : public QWidget {
public:
    // Builds every control of the design (captions by Language) into this window.
    explicit PanelForm(const PanelDesign& design, QWidget* parent = nullptr);
    ~PanelForm() override;

    const PanelDesign& Design() const { return design_; }
    // Every control, in the window's control order (the table's order).
    const std::vector<BoundControl>& Controls() const { return controls_; }
    // The bound controls whose Tag carries [OR], in the same order: the live values.
    const std::vector<std::size_t>& LiveControls() const { return live_; }

    // The control of that array name and index (-1: not an array element), or nullptr.
    QWidget* Control(std::string_view array, int index = -1) const;
    template <class T> T* Get(std::string_view array, int index = -1) const {
        return qobject_cast<T*>(Control(array, index));
    }
    // The bound entry of that control, or nullptr.
    const BoundControl* Bound(std::string_view array, int index = -1) const;

    // Calls handler(index) when the user acts on any control of that array: a button or a
    // check box or option clicked, a click area or picture clicked with the left button, a
    // list entry chosen. Painting from the images fires none of these.
    void Connect(std::string_view array, std::function<void(int index)> handler);

    // The caption of the current Language (1: English where given, else Chinese).
    static QString CaptionText(const Caption& caption);

private:
    PanelDesign design_;
    std::vector<BoundControl> controls_;
    std::vector<std::size_t> live_;
    std::map<std::pair<std::string_view, int>, std::size_t> byName_;
};

} // namespace ktrf
