#include "panels/ModelCatalogue.h"

#include "common/SharedState.h"

#include <QComboBox>
#include <algorithm>
#include <array>
#include <span>

namespace ktrf {

namespace {

using Family = InputFamily;

Family FamilyOf(const QString& Model) {
    const ModelInfo* model = ModelNamed(Model);
    return model == nullptr ? Family::None : model->family;
}

// Entry index -> code stored; a module's code is shown as the entry whose stored code it is,
// or as the entry listed for it in the "also shown" tables (older codes of the same input).
constexpr std::array<std::int16_t, 10> kStoredTC{0, 128, 129, 2, 4, 6, 8, 9, 10, 48};
constexpr std::array<std::int16_t, 4> kStoredRTD{32, 34, 36, 35};
constexpr std::int16_t kBeyondTC = 2;
constexpr std::int16_t kBeyondRTD = 34;

struct AlsoShown {
    std::int16_t code;
    int entry;
};
constexpr std::array<AlsoShown, 4> kAlsoTC{{{1, 3}, {3, 4}, {5, 5}, {7, 6}}};
constexpr std::array<AlsoShown, 1> kAlsoRTD{{{33, 1}}};

// The entry that shows Code in a family's list, or -1.
int EntryForCode(Family family, std::int16_t Code) {
    std::span<const std::int16_t> stored;
    std::span<const AlsoShown> also;
    switch (family) {
    case Family::TC:
        stored = kStoredTC;
        also = kAlsoTC;
        break;
    case Family::RTD2:
    case Family::RTD3:
        stored = kStoredRTD;
        also = kAlsoRTD;
        break;
    case Family::None:
        return -1;
    }
    const auto it = std::find(stored.begin(), stored.end(), Code);
    if (it != stored.end()) {
        return static_cast<int>(it - stored.begin());
    }
    for (const auto& a : also) {
        if (a.code == Code) {
            return a.entry;
        }
    }
    return -1;
}

// The family list of Model; the per-channel entry only where it is allowed and the selected
// module's firmware (version 2.26 on) offers it.
void Fill(QComboBox* List, const QString& Model, bool perChannelAllowed) {
    List->clear();
    const ModelInfo* model = ModelNamed(Model);
    switch (model == nullptr ? Family::None : model->family) {
    case Family::TC:
        List->addItems(InTypeTC());
        if (perChannelAllowed && model->perChannelInput && SelModule >= 0 &&
            SelModule < kModuleRows && ModuleVer[SelModule] >= 226) {
            List->addItem(InTypeTCPerChannel(Language));
        }
        List->setEnabled(true);
        break;
    case Family::RTD2:
        List->addItems(InTypeRTD2());
        List->setEnabled(true);
        break;
    case Family::RTD3:
        List->addItems(InTypeRTD3());
        List->setEnabled(!model->fixedInputType);
        break;
    case Family::None:
        break;
    }
    // A filled list shows nothing until a code read from the module selects its entry.
    List->setCurrentIndex(-1);
}

} // namespace

const QStringList& InTypeTC() {
    static const QStringList list{
        QStringLiteral("mV线性信号, -6.000mV ～ 60.000mV"),
        QStringLiteral("mA线性信号, 0mA ～ 10.00mA"),
        QStringLiteral("mA线性信号, 4mA ～ 20.00mA"),
        QStringLiteral("K [T.C]   , -100.0 ～ 1300.0℃"),
        QStringLiteral("E [T.C]   , -100.0 ～ 800.0℃"),
        QStringLiteral("T [T.C]   , -200.0 ～ 400.0℃"),
        QStringLiteral("J [T.C]   , -100.0 ～ 1000.0℃"),
        QStringLiteral("B [T.C]   , 0.0 ～ 1800.0℃"),
        QStringLiteral("S [T.C]   , 0.0 ～ 1700.0℃"),
    };
    return list;
}

QString InTypeTCPerChannel(std::int16_t language) {
    return language == 1 ? QStringLiteral("Select each channel separately")
                         : QStringLiteral("各通道单独设置");
}

const QStringList& InTypeRTD2() {
    static const QStringList list{
        QStringLiteral("Ω线性信号 [2RTD] , 0.10 ～ 450.00Ω"),
        QStringLiteral("PT100      [2RTD] , -200.0 ～ 850.0℃"),
        QStringLiteral("Ni120      [2RTD] , -70.0 ～ 300.0℃"),
        QStringLiteral("Cu50       [2RTD] , -50.0 ～ 150.0℃"),
    };
    return list;
}

const QStringList& InTypeRTD3() {
    static const QStringList list{
        QStringLiteral("Ω线性信号 [3RTD] , 0.10 ～ 450.00Ω"),
        QStringLiteral("PT100      [3RTD] , -200.0 ～ 850.0℃"),
        QStringLiteral("Ni120      [3RTD] , -70.0 ～ 300.0℃"),
        QStringLiteral("Cu50       [3RTD] , -50.0 ～ 150.0℃"),
    };
    return list;
}

void FillInType(QComboBox* List, const QString& Model) {
    Fill(List, Model, true);
}

void FillChInType(QComboBox* List, const QString& Model) {
    Fill(List, Model, false);
}

void ShowInType(QComboBox* List, const QString& Model, std::int16_t Code) {
    const int entry = EntryForCode(FamilyOf(Model), Code);
    // A list that lacks the entry (the per-channel entry, or an empty list) keeps what it shows.
    if (entry >= 0 && entry < List->count()) {
        List->setCurrentIndex(entry);
    }
}

std::int16_t GetInType(const QString& Model, std::int16_t Entry) {
    if (Entry < 0) {
        return 0;
    }
    const auto index = static_cast<std::size_t>(Entry);
    switch (FamilyOf(Model)) {
    case Family::TC:
        return index < kStoredTC.size() ? kStoredTC[index] : kBeyondTC;
    case Family::RTD2:
    case Family::RTD3:
        return index < kStoredRTD.size() ? kStoredRTD[index] : kBeyondRTD;
    case Family::None:
        break;
    }
    return 0;
}

} // namespace ktrf
