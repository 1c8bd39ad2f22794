#include "panels/k4210/K4210.h"

#include "common/SharedState.h"
#include "panels/ModelCatalogue.h"
#include "panels/k4210/K4210Design.h"

#include <QComboBox>

namespace ktrf {

namespace {

QString Model() {
    return SelModule >= 0 && SelModule < kModuleRows
               ? ModuleName[static_cast<std::size_t>(SelModule)]
               : QString();
}

// The six text boxes of one channel page, as offsets of channel 0's boxes.
constexpr std::array<int, 6> kPageBoxes{22, 26, 30, 34, 38, 42};

struct ExternalStart {
    int element;
    std::int16_t coil;
};
// Code 20 serves all six: the coil travels in CoilAddr.
constexpr std::array<ExternalStart, 6> kExternalStarts{{
    {1, 44},
    {4, 45},
    {7, 46},
    {10, 47},
    {12, 48},
    {16, 49},
}};
constexpr std::uint8_t kSwitchWriteStep = 20;
constexpr int kSwitchElements = 18;

} // namespace

K4210::K4210() : PanelWindow(kK4210Design, 4) {
    Connect("KwSetCHsel", [this](int i) { KwSetCHsel_Click(i); });
    Connect("CommandALM", [this](int i) { CommandALM_Click(i); });
    Connect("ImageMRegCommBox", [this](int i) { ImageMRegCommBox_Click(i); });
    Connect("Command3", [this](int) { Command3_Click(); });
    Connect("Command4", [this](int) { Command4_Click(); });
}

K4210::~K4210() = default;

std::optional<std::int16_t> K4210::ExternalStartCoil(int Index) {
    for (const ExternalStart& s : kExternalStarts) {
        if (s.element == Index) {
            return s.coil;
        }
    }
    return std::nullopt;
}

void K4210::LoadOwn() {
    // Captions are already in the run's language: the window is built with them.
    FillInType(Get<QComboBox>("ComboxDInType", 0), Model());
    for (int i = 1; i <= kChannels; ++i) {
        FillChInType(Get<QComboBox>("ComboxDInType", i), Model());
    }
    if (Model().endsWith(u'R')) {
        // An RTD module has no cold junction.
        Control("Frame2")->setEnabled(false);
        Control("CheckMReg", 21)->setEnabled(false);
        Control("Label3", 0)->setEnabled(false);
        Control("Label3", 1)->setEnabled(false);
        Control("TextDReg", 46)->setEnabled(false);
        Control("TextDReg", 13)->setEnabled(false);
    }
}

void K4210::KwSetCHsel_Click(int Index) {
    // Only visibility changes: what the user typed on any page stays in its box.
    for (int i = 0; i < kChannels; ++i) {
        const bool shown = i == Index;
        for (int first : kPageBoxes) {
            Control("TextDReg", first + i)->setVisible(shown);
        }
        Control("FrameOut", i)->setVisible(shown);
    }
}

void K4210::CommandALM_Click(int Index) {
    for (int i = 0; i < 2; ++i) {
        const bool shown = i == Index;
        Control("FrameALMset", i)->setVisible(shown);
        Control("FrameALM", i)->setVisible(shown);
    }
}

void K4210::Command3_Click() {
    // Shown where the design stacks it: above the frames it covers, beneath the download
    // progress.
    Control("Frame16")->setVisible(true);
}

void K4210::Command4_Click() {
    Control("Frame16")->setVisible(false);
}

void K4210::ImageMRegCommBox_Click(int Index) {
    if (closed() || Index < 0 || Index >= kSwitchElements) {
        return;
    }
    // The picture is the switch's pending value: it turns on every click.
    QWidget* picture = Control("ImageMReg", Index);
    picture->setVisible(picture->isHidden());

    const auto coil = ExternalStartCoil(Index);
    if (!coil || RequestPending()) {
        return;
    }
    // The image is inverted from its own value, not taken from the picture: a click that
    // came while a request was pending has made the two disagree.
    bool& image = MReg[static_cast<std::size_t>(*coil)];
    image = !image;
    CoilAddr = *coil;
    CoilValue = image;
    CommStep = kSwitchWriteStep;
}

void K4210::TickLast() {
    const bool perChannel = Get<QComboBox>("ComboxDInType", 0)->currentIndex() == kPerChannelEntry;
    Control("Command3")->setEnabled(perChannel);
    if (!perChannel) {
        Control("Frame16")->setVisible(false);
    }
}

} // namespace ktrf
