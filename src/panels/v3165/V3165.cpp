#include "panels/v3165/V3165.h"

#include "common/SharedState.h"
#include "panels/ModelCatalogue.h"
#include "panels/PanelBinding.h"
#include "panels/PanelTag.h"
#include "panels/v3165/V3165Design.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

namespace ktrf {

namespace {

constexpr int kAutoTuneChannels = 4;
constexpr std::uint8_t kStepFirstSwitch = 20;

// The boxes of one channel page: SV1, SV2, P, I, D, T of CH1; channel n adds n.
constexpr std::array<int, 6> kPageBoxes{22, 26, 30, 34, 38, 42};

// The cold-junction group, disabled on the two-wire RTD model.
struct NamedControl {
    std::string_view array;
    int index;
};
constexpr std::array<NamedControl, 6> kColdJunction{{
    {"Frame2", -1},
    {"CheckMReg", 21},
    {"Label3", 0},
    {"Label3", 1},
    {"TextDReg", 46},
    {"TextDReg", 13},
}};

void SetTextColor(QWidget* w, const QColor& color) {
    if (w == nullptr) {
        return;
    }
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, color);
    w->setPalette(palette);
}

// A caption that the design gives less room than its text needs in this language and font
// takes a smaller font rather than being cut off.
void FitCaption(QLabel* label) {
    if (label == nullptr) {
        return;
    }
    QFont font = label->font();
    constexpr double kSmallest = 6.0;
    while (font.pointSizeF() > kSmallest &&
           QFontMetrics(font).horizontalAdvance(label->text()) > label->width()) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    label->setFont(font);
}

QString SelectedModel() {
    return SelModule >= 0 && SelModule < kModuleRows
               ? ModuleName[static_cast<std::size_t>(SelModule)]
               : QString();
}

} // namespace

V3165::V3165(QWidget* parent) : PanelWindow(V3165Design(), kAutoTuneChannels, parent) {
    SetTextColor(Control("Label16"), QColor(128, 128, 128));
    SetTextColor(Control("Label18", 2), QColor(255, 0, 0));
    for (int index = 1; index <= 3; ++index) {
        FitCaption(Get<QLabel>("Label12", index));
    }
    Connect("KwSetCHsel", [this](int index) { KwSetCHsel_Click(index); });
    Connect("PID_MRegCommBox", [this](int index) { PID_MRegCommBox_Click(index); });
}

void V3165::LoadOwn() {
    PIDChSel = 0;
    ALMChSel = 0;
    const QString model = SelectedModel();
    FillInType(Get<QComboBox>("ComboxDInType", 0), model);
    if (model.endsWith(QLatin1Char('R'))) {
        for (const NamedControl& c : kColdJunction) {
            if (QWidget* w = Control(c.array, c.index)) {
                w->setEnabled(false);
            }
        }
    }
}

void V3165::KwSetCHsel_Click(int Index) {
    if (closed() || Index < 0 || Index >= kChannels) {
        return;
    }
    PIDChSel = static_cast<std::uint8_t>(Index);
    for (int channel = 0; channel < kChannels; ++channel) {
        for (const int first : kPageBoxes) {
            if (QWidget* box = Control("TextDReg", first + channel)) {
                box->setVisible(channel == Index);
            }
        }
    }
    if (auto* label = Get<QLabel>("Label16")) {
        label->setText(QStringLiteral("CH%1").arg(Index + 1));
    }
    RepaintAll();
}

std::optional<std::int32_t> V3165::SwitchBase(int Index) const {
    const BoundControl* area = Bound("PID_MRegCommBox", Index);
    if (area == nullptr || area->row == nullptr) {
        return std::nullopt;
    }
    return TagNumber(GetTagItem("[M]", area->row->tag));
}

void V3165::PID_MRegCommBox_Click(int Index) {
    if (closed()) {
        return;
    }
    const std::optional<std::int32_t> base = SwitchBase(Index);
    if (!base || RequestPending()) {
        return;
    }
    const std::int32_t coil = *base + PIDChSel;
    if (coil < 0 || coil >= kImageSize) {
        return;
    }
    const auto at = static_cast<std::size_t>(coil);
    MReg[at] = !MReg[at];
    CoilAddr = static_cast<std::int16_t>(coil);
    CoilValue = MReg[at];
    CommStep = static_cast<std::uint8_t>(kStepFirstSwitch + PIDChSel);
    RepaintAll();
}

void V3165::RepaintAll() {
    RegToForm(*this, true);
    AfterFullRepaint();
}

void V3165::TickFilling() {
    if (QWidget* frame = Control("Frame_Out")) {
        frame->hide();
    }
}

void V3165::TickReady() {
    if (QWidget* frame = Control("Frame_Out")) {
        frame->show();
    }
}

void V3165::AfterFullRepaint() {
    pendingSwitches_.fill(std::nullopt);
}

void V3165::AfterOpen() {
    // Only the coils of the parameter block are in the file; the external-start coils lie
    // below it and keep what the module holds.
    for (int sw = 0; sw < kSwitches; ++sw) {
        const std::optional<std::int32_t> base = SwitchBase(sw);
        for (int channel = 0; channel < kChannels; ++channel) {
            auto& pending = pendingSwitches_[static_cast<std::size_t>(sw * kChannels + channel)];
            pending.reset();
            const std::int32_t coil = base ? *base + channel : -1;
            if (base && coil >= MRegStart && coil <= MRegEnd && coil < kImageSize) {
                pending = MReg[static_cast<std::size_t>(coil)];
            }
        }
    }
}

void V3165::CollectPending() {
    for (int sw = 0; sw < kSwitches; ++sw) {
        const std::optional<std::int32_t> base = SwitchBase(sw);
        for (int channel = 0; base && channel < kChannels; ++channel) {
            const auto& pending =
                pendingSwitches_[static_cast<std::size_t>(sw * kChannels + channel)];
            if (pending) {
                MReg[static_cast<std::size_t>(*base + channel)] = *pending;
            }
        }
    }
}

PanelWindow* MakeV3165() {
    return new V3165();
}

} // namespace ktrf
