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
// Output enable (M64..M67) and change-over (M68..M71) of the four channels: the diagram's
// coils inside the download range; the external-start coils lie below it.
constexpr int kFirstDiagramCoil = 64;
constexpr int kDiagramCoils = 8;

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

V3165::V3165(QWidget* parent)
    : DiagramPanel(V3165Design(), kAutoTuneChannels, kFirstDiagramCoil, kDiagramCoils, parent) {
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

void V3165::PID_MRegCommBox_Click(int Index) {
    SwitchClick("PID_MRegCommBox", PIDChSel, Index);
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

PanelWindow* MakeV3165() {
    return new V3165();
}

} // namespace ktrf
