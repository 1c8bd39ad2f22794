/*
 * Checks the input-type catalogue: the exact list texts, which list each model fills into a combo
 * box, how a stored input code selects a list entry and how an entry turns back into a code, and
 * each model's register block and monitor flags. The catalogue functions read and write shared
 * globals (SelModule, ModuleVer, Language, DRegStart and the rest), so every test starts from
 * ResetSharedState. A typical round trip is FillInType for the model, then ShowInType with the
 * code read from the module, then GetInType on the selected index to get the code to store.
 */
#include "panels/ModelCatalogue.h"

#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

// Each test gets its own sim platform and an empty combo box; clearing the shared state in SetUp
// keeps versions, language and ranges set by one test out of the next.
class ModelCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    platform::sim::SimPlatform sim;
    QComboBox list;
};

// Item texts in list order, so a whole list compares against a QStringList in one EXPECT_EQ.
QStringList Items(const QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i) {
        out << c.itemText(i);
    }
    return out;
}

// Written with escapes so that a wrong tilde, degree or omega sign in the source shows up.
TEST_F(ModelCatalogueTest, ListTextsAreExact) {
    const QStringList tc{
        u"mV\u7EBF\u6027\u4FE1\u53F7, -6.000mV \uFF5E 60.000mV"_qs,
        u"mA\u7EBF\u6027\u4FE1\u53F7, 0mA \uFF5E 10.00mA"_qs,
        u"mA\u7EBF\u6027\u4FE1\u53F7, 4mA \uFF5E 20.00mA"_qs,
        u"K [T.C]   , -100.0 \uFF5E 1300.0\u2103"_qs,
        u"E [T.C]   , -100.0 \uFF5E 800.0\u2103"_qs,
        u"T [T.C]   , -200.0 \uFF5E 400.0\u2103"_qs,
        u"J [T.C]   , -100.0 \uFF5E 1000.0\u2103"_qs,
        u"B [T.C]   , 0.0 \uFF5E 1800.0\u2103"_qs,
        u"S [T.C]   , 0.0 \uFF5E 1700.0\u2103"_qs,
    };
    EXPECT_EQ(InTypeTC(), tc);
    const QStringList rtd2{
        u"\u03A9\u7EBF\u6027\u4FE1\u53F7 [2RTD] , 0.10 \uFF5E 450.00\u03A9"_qs,
        u"PT100      [2RTD] , -200.0 \uFF5E 850.0\u2103"_qs,
        u"Ni120      [2RTD] , -70.0 \uFF5E 300.0\u2103"_qs,
        u"Cu50       [2RTD] , -50.0 \uFF5E 150.0\u2103"_qs,
    };
    EXPECT_EQ(InTypeRTD2(), rtd2);
    // The three-wire list is the two-wire list with only the tag changed, so it is derived here
    // rather than written out again.
    QStringList rtd3 = rtd2;
    for (auto& s : rtd3) {
        s.replace(u"[2RTD]"_qs, u"[3RTD]"_qs);
    }
    EXPECT_EQ(InTypeRTD3(), rtd3);
    // Languages 0 and 2 give the same per-channel text; only language 1 gives the English one.
    EXPECT_EQ(InTypeTCPerChannel(0), u"\u5404\u901A\u9053\u5355\u72EC\u8BBE\u7F6E"_qs);
    EXPECT_EQ(InTypeTCPerChannel(2), InTypeTCPerChannel(0));
    EXPECT_EQ(InTypeTCPerChannel(1), u"Select each channel separately"_qs);
}

// Names the list a FillCase expects; TCWithChannel is the thermocouple list followed by the
// per-channel entry in the case's language.
enum class Which { TC, TCWithChannel, RTD2, RTD3, Empty };

struct FillCase {
    const char* model;
    std::int16_t version;
    std::int16_t language;
    bool perChannelList; // FillChInType instead of FillInType
    Which expected;
    // Known models start from the other state, so that the fill shows; a model outside the
    // catalogue starts from a filled, enabled list, which must stay enabled.
    bool enabledAfter;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.model << " v" << c.version << " lang" << c.language
        << (c.perChannelList ? " per-channel" : "");
}

class FillTest : public ModelCatalogueTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, FillsTheModelsList) {
    const auto& c = GetParam();
    // The version goes into the slot that SelModule points at, so the fill sees the version of the
    // selected module.
    SelModule = 3;
    ModuleVer[3] = c.version;
    Language = c.language;
    // A stale item shows that the fill empties the list first; for Empty cases nothing is left at
    // all.
    list.addItem(QStringLiteral("left over"));
    // Known models start in the opposite enabled state, so a fill that leaves the state alone
    // fails. K4220CH1 (enabledAfter false) starts enabled and must end disabled. Unknown models
    // start enabled and must stay so.
    list.setEnabled(c.expected == Which::Empty || !c.enabledAfter);

    if (c.perChannelList) {
        FillChInType(&list, QString::fromLatin1(c.model));
    } else {
        FillInType(&list, QString::fromLatin1(c.model));
    }

    QStringList expected;
    switch (c.expected) {
    case Which::TC:
        expected = InTypeTC();
        break;
    case Which::TCWithChannel:
        expected = InTypeTC();
        expected << InTypeTCPerChannel(c.language);
        break;
    case Which::RTD2:
        expected = InTypeRTD2();
        break;
    case Which::RTD3:
        expected = InTypeRTD3();
        break;
    case Which::Empty:
        break;
    }
    EXPECT_EQ(Items(list), expected);
    EXPECT_EQ(list.isEnabled(), c.enabledAfter);
    // Adding the stale item to the empty combo selected it at index 0, so -1 here means the fill
    // cleared the selection.
    EXPECT_EQ(list.currentIndex(), -1) << "filling selects nothing";
}

// Version 225 and version -1 both count as older than 226, so they get the plain thermocouple
// list; K7510T at 300 gets the extra entry.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, FillTest,
    ::testing::Values(
        // The per-channel entry comes with firmware 2.26 on K4210T and K7510T only.
        FillCase{"K4210T", 225, 0, false, Which::TC, true},
        FillCase{"K4210T", 226, 0, false, Which::TCWithChannel, true},
        FillCase{"K4210T", 226, 1, false, Which::TCWithChannel, true},
        FillCase{"K4210T", 226, 2, false, Which::TCWithChannel, true},
        FillCase{"K7510T", 300, 0, false, Which::TCWithChannel, true},
        FillCase{"K4210T", -1, 0, false, Which::TC, true},
        FillCase{"V3238T", 999, 0, false, Which::TC, true},
        FillCase{"V3165T", 999, 0, false, Which::TC, true},
        FillCase{"V3338T", 999, 0, false, Which::TC, true},
        FillCase{"K4270T", 999, 0, false, Which::TC, true},
        FillCase{"K4210R", 999, 0, false, Which::RTD2, true},
        FillCase{"K7520", 0, 0, false, Which::RTD2, true},
        FillCase{"V3165R", 0, 0, false, Which::RTD2, true},
        FillCase{"K4256L", 0, 0, false, Which::RTD3, true},
        FillCase{"K4220CH1", 0, 0, false, Which::RTD3, false},
        // Outside the catalogue: emptied, enabled state untouched; names are case-sensitive.
        FillCase{"K9999", 0, 0, false, Which::Empty, true},
        FillCase{"k4210t", 300, 0, false, Which::Empty, true},
        FillCase{"", 0, 0, false, Which::Empty, true},
        // Per-channel lists never get the per-channel entry; other families get their own.
        FillCase{"K4210T", 300, 0, true, Which::TC, true},
        FillCase{"K7570T", 300, 0, true, Which::TC, true},
        FillCase{"K4210R", 300, 0, true, Which::RTD2, true},
        FillCase{"K4220CH1", 0, 0, true, Which::RTD3, false},
        FillCase{"K9999", 0, 0, true, Which::Empty, true}));

// startIndex is selected before ShowInType; a code with no entry must leave it there. For example,
// K4210T code 11 with start 5 stays at 5.
struct ShowCase {
    const char* model;
    std::int16_t version; // of the selected row, for the module-wide list
    int startIndex;
    std::int16_t code;
    int expectedIndex;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.model << " v" << c.version << " code " << c.code;
}

class ShowTest : public ModelCatalogueTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowTest, SelectsTheEntryOfTheCode) {
    const auto& c = GetParam();
    ModuleVer[0] = c.version;
    const QString model = QString::fromLatin1(c.model);
    FillInType(&list, model);
    list.setCurrentIndex(c.startIndex);
    // Examples from the cases: on K4210T, codes 2 and 1 both select index 3, code 129 selects 2
    // and code 48 selects 9 only from version 226; on V3165R, 32, 33, 36 and 35 select 0, 1, 2 and
    // 3.
    ShowInType(&list, model, c.code);
    EXPECT_EQ(list.currentIndex(), c.expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, ShowTest,
    ::testing::Values(ShowCase{"K4210T", 0, 0, 2, 3}, ShowCase{"K4210T", 0, 0, 1, 3},
                      ShowCase{"K4210T", 0, 0, 0, 0}, ShowCase{"K4210T", 0, 0, 129, 2},
                      ShowCase{"K4210T", 0, 0, 7, 6}, ShowCase{"K4210T", 0, 0, 10, 8},
                      ShowCase{"K4210T", 0, 5, 11, 5}, ShowCase{"K4210T", 0, 5, -2, 5},
                      // 48 needs the per-channel entry, which only 2.26 on has.
                      ShowCase{"K4210T", 225, 4, 48, 4}, ShowCase{"K4210T", 226, 4, 48, 9},
                      ShowCase{"V3238T", 300, 4, 48, 4}, ShowCase{"V3165R", 0, 0, 35, 3},
                      ShowCase{"V3165R", 0, 0, 36, 2}, ShowCase{"V3165R", 0, 0, 33, 1},
                      ShowCase{"V3165R", 0, 0, 32, 0}, ShowCase{"V3165R", 0, 3, 2, 3},
                      ShowCase{"K4220CH1", 0, 0, 34, 1}));

// A model outside the catalogue maps no code: a filled list keeps what it shows.
TEST_F(ModelCatalogueTest, ShowInTypeForAnUnknownModelKeepsTheSelection) {
    // The list is filled for K4210T but asked to show a code for an unknown model, so any index
    // change would come from the code mapping.
    FillInType(&list, QStringLiteral("K4210T"));
    list.setCurrentIndex(5);
    ShowInType(&list, QStringLiteral("K9999"), 2);
    EXPECT_EQ(list.currentIndex(), 5);
}

TEST_F(ModelCatalogueTest, ShowInTypeOnAnEmptyListChangesNothing) {
    // With no items, no code can select anything, so the index stays -1.
    ShowInType(&list, QStringLiteral("K4210T"), 2);
    EXPECT_EQ(list.currentIndex(), -1);
}

// entry is a list index and code is the value to store for it; index -1 and unknown models give 0
// (K9999 entry 3 and entry 40 both give 0).
struct GetCase {
    const char* model;
    std::int16_t entry;
    std::int16_t code;
};

void PrintTo(const GetCase& c, std::ostream* os) {
    *os << c.model << " entry " << c.entry;
}

class GetTest : public ModelCatalogueTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(GetTest, GivesTheCodeToStore) {
    const auto& c = GetParam();
    EXPECT_EQ(GetInType(QString::fromLatin1(c.model), c.entry), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, GetTest,
    ::testing::Values(GetCase{"K4210T", 0, 0}, GetCase{"K4210T", 1, 128}, GetCase{"K4210T", 3, 2},
                      GetCase{"K4210T", 8, 10}, GetCase{"K4210T", 9, 48}, GetCase{"K4210T", 10, 2},
                      GetCase{"K4210T", 12, 2}, GetCase{"V3338T", 6, 8}, GetCase{"V3238R", 0, 32},
                      GetCase{"V3238R", 1, 34}, GetCase{"V3238R", 2, 36}, GetCase{"V3238R", 3, 35},
                      GetCase{"V3238R", 4, 34}, GetCase{"V3238R", 7, 34},
                      GetCase{"K4220CH1", 2, 36}, GetCase{"K4256", 3, 35}, GetCase{"K4210T", -1, 0},
                      GetCase{"V3238R", -1, 0}, GetCase{"K9999", 3, 0}, GetCase{"K9999", 40, 0}));

// Each case refills the list, shows the read code and collects the selected index. For example,
// K4210T code 1 is shown at index 3 and collected as 2, while codes 9 and 128 come back unchanged.
TEST_F(ModelCatalogueTest, ShownThenCollectedGivesTheCurrentCodeOfTheInput) {
    // Older codes of an input come back as the code the module uses today.
    const struct {
        const char* model;
        std::int16_t read;
        std::int16_t stored;
    } cases[] = {{"K4210T", 1, 2}, {"K4210T", 3, 4},     {"K4210T", 5, 6},   {"K4210T", 7, 8},
                 {"K4210T", 9, 9}, {"K4210T", 128, 128}, {"V3238R", 33, 34}, {"V3238R", 35, 35}};
    for (const auto& c : cases) {
        const QString model = QString::fromLatin1(c.model);
        FillInType(&list, model);
        ShowInType(&list, model, c.read);
        EXPECT_EQ(GetInType(model, static_cast<std::int16_t>(list.currentIndex())), c.stored)
            << c.model << " " << c.read;
    }
}

// Every field is set to -1 first, so a field that SetRegRange failed to write shows up. K4210T
// ends the D block at 85 and K7510T moves both ends out to 89 and 83.
TEST_F(ModelCatalogueTest, SetRegRangeSetsTheModelsBlock) {
    const struct {
        const char* model;
        std::int16_t dStart, dEnd, mStart, mEnd;
    } cases[] = {
        {"V3165T", 20, 99, 64, 79}, {"V3165R", 20, 99, 64, 79}, {"V3238T", 20, 99, 64, 79},
        {"V3238R", 20, 99, 64, 79}, {"V3338T", 20, 99, 64, 79}, {"K4210T", 20, 85, 64, 79},
        {"K4210R", 20, 85, 64, 79}, {"K7510T", 20, 89, 64, 83}, {"K7510R", 20, 89, 64, 83}};
    for (const auto& c : cases) {
        DRegStart = DRegEnd = MRegStart = MRegEnd = -1;
        EXPECT_TRUE(SetRegRange(QString::fromLatin1(c.model))) << c.model;
        EXPECT_EQ(DRegStart, c.dStart) << c.model;
        EXPECT_EQ(DRegEnd, c.dEnd) << c.model;
        EXPECT_EQ(MRegStart, c.mStart) << c.model;
        EXPECT_EQ(MRegEnd, c.mEnd) << c.model;
    }
}

// The K7510R call sets known ends first; each rejected name, including a lower-case one and the
// empty name, returns false and must leave 89 and 83 in place.
TEST_F(ModelCatalogueTest, AModelWithoutABlockLeavesTheRangeAsItWas) {
    ASSERT_TRUE(SetRegRange(QStringLiteral("K7510R")));
    for (const char* model : {"K4220", "K4270T", "v3165t", ""}) {
        EXPECT_FALSE(SetRegRange(QString::fromLatin1(model))) << model;
    }
    EXPECT_EQ(DRegEnd, 89);
    EXPECT_EQ(MRegEnd, 83);
}

// V3238T first sets DMonitor up to 99. After switching to K4210T, whose D block ends at 85,
// InitMonitorFlags must clear 86 to 99 and also the hand-set last index 65535. Flags below
// DRegStart (0 and 19) are set too, so coverage runs from 0 to the block end inclusive.
TEST_F(ModelCatalogueTest, MonitorFlagsCoverEverythingUpToTheEndOfTheBlock) {
    // Left-over flags of a larger model must not survive into a smaller one.
    ASSERT_TRUE(SetRegRange(QStringLiteral("V3238T")));
    InitMonitorFlags();
    ASSERT_TRUE(DMonitor[99]);
    ASSERT_TRUE(SetRegRange(QStringLiteral("K4210T")));
    DMonitor[65535] = MMonitor[65535] = true;
    InitMonitorFlags();
    EXPECT_TRUE(DMonitor[0]);
    EXPECT_TRUE(DMonitor[19]);
    EXPECT_TRUE(DMonitor[85]);
    EXPECT_FALSE(DMonitor[86]);
    EXPECT_FALSE(DMonitor[99]);
    EXPECT_FALSE(DMonitor[65535]);
    EXPECT_TRUE(MMonitor[0]);
    EXPECT_TRUE(MMonitor[79]);
    EXPECT_FALSE(MMonitor[80]);
    EXPECT_FALSE(MMonitor[65535]);
}

} // namespace
} // namespace ktrf
