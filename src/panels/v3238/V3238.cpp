#include "panels/v3238/V3238.h"

#include "common/SharedState.h"
#include "panels/ModelCatalogue.h"
#include "panels/PanelBinding.h"
#include "panels/PanelTag.h"
#include "panels/v3238/V3238Design.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>

namespace ktrf {

namespace {

constexpr int kChannels = 2;
constexpr int kAlarmOutputs = 4;
// The boxes of SV1, SV2, P, I, D and T for CH1; CH2's box is the next element of each.
constexpr int kChannelBoxes[] = {22, 26, 30, 34, 38, 42};

const QString& SelModel() {
    return ModuleName[static_cast<std::size_t>(SelModule)];
}

void SetTextColour(QWidget* w, const QColor& colour) {
    if (w == nullptr) {
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

} // namespace

V3238::V3238() : DiagramPanel(V3238Design(), kChannels, kFirstDiagramCoil, kDiagramCoils) {
    // The number labels of both diagrams in grey.
    SetTextColour(Control("Label16", 5), QColor(128, 128, 128));
    SetTextColour(Control("Label16", 6), QColor(128, 128, 128));

    outFrame_ = Control("Frame_Out");
    alarmOutFrame_ = Control("Frame_ALM_Out");

    Connect("KwSetCHsel", [this](int i) { KwSetCHsel_Click(i); });
    Connect("CommandALM", [this](int i) { CommandALM_Click(i); });
    Connect("PID_MRegCommBox", [this](int i) { PID_MRegCommBox_Click(i); });
    Connect("ALM_MRegCommBox", [this](int i) { ALM_MRegCommBox_Click(i); });
}

V3238::~V3238() = default;

PanelWindow* MakeV3238() {
    return new V3238();
}

void V3238::LoadOwn() {
    PIDChSel = 0;
    ALMChSel = 0;

    const QString& model = SelModel();
    // Exact, case-sensitive: any other spelling is a module with alarm outputs.
    alarmsHidden_ = model == QLatin1String("V3338T");
    if (alarmsHidden_) {
        // Hidden for the window's life; their registers and coils stay bound and polled, so a
        // Download writes them back unchanged.
        Control("Frame11")->hide();
        Control("Frame_ALM_Out")->hide();
        for (int i = 5; i <= 8; ++i) {
            Control("CheckMReg", i)->hide();
        }
    }

    FillInType(Get<QComboBox>("ComboxDInType", 0), model);

    if (model.endsWith(QLatin1Char('R'))) {
        // Resistance inputs have no cold junction.
        Control("Frame2")->setEnabled(false);
        Control("CheckMReg", 21)->setEnabled(false);
        Control("Label3", 0)->setEnabled(false);
        Control("Label3", 1)->setEnabled(false);
        Control("TextDReg", 46)->setEnabled(false);
        Control("TextDReg", 13)->setEnabled(false);
    }
}

void V3238::KwSetCHsel_Click(int Index) {
    if (closed() || Index < 0 || Index >= kChannels) {
        return;
    }
    PIDChSel = static_cast<std::uint8_t>(Index);
    for (int ch = 0; ch < kChannels; ++ch) {
        for (const int box : kChannelBoxes) {
            Control("TextDReg", box + ch)->setVisible(ch == Index);
        }
    }
    Get<QLabel>("Label16", 5)->setText(QStringLiteral("CH%1").arg(Index + 1));
    RepaintAll();
}

void V3238::CommandALM_Click(int Index) {
    if (closed() || Index < 0 || Index >= kAlarmOutputs) {
        return;
    }
    for (int k = 0; k < kAlarmOutputs; ++k) {
        Control("FrameALMset", k)->setVisible(k == Index);
    }
    ALMChSel = static_cast<std::uint8_t>(Index);
    // The alarm diagram numbers its output "CH", as the module's documents do.
    Get<QLabel>("Label16", 6)->setText(QStringLiteral("CH%1").arg(Index + 1));
    RepaintAll();
}

void V3238::PID_MRegCommBox_Click(int Index) {
    SwitchClick("PID_MRegCommBox", PIDChSel, Index);
}

void V3238::ALM_MRegCommBox_Click(int Index) {
    SwitchClick("ALM_MRegCommBox", ALMChSel, Index);
}

void V3238::TickFilling() {
    outFrame_->hide();
    alarmOutFrame_->hide();
}

void V3238::TickReady() {
    outFrame_->setVisible(true);
    alarmOutFrame_->setVisible(!alarmsHidden_);
}

} // namespace ktrf
