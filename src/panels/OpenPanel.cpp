/*
 * Opens a found module's parameter window by mapping the selected search row's model name to a
 * panel family, then mapping that family to a factory whose window is loaded and shown. Both maps
 * are small tables searched in order with exact, case-sensitive matches. A row out of range, a
 * model missing from the first table, or a family missing from the second all give nullptr before
 * any window is built. InstallOpenPanel is what routes the search window's OpenPanel hook here.
 */
#include "panels/OpenPanel.h"

#include "common/SharedState.h"
#include "panels/PanelWindow.h"
#include "search/FormFind.h"

// Each family's window header, one line each.
#include "panels/k4210/K4210.h"
#include "panels/v3165/V3165.h"
#include "panels/v3238/V3238.h"

#include <QPointer>
#include <array>

namespace ktrf {

namespace {

// Several models may share one family window; for example V3338T is shown by the V3238 window.
struct ModelFamily {
    const char* model;
    const char* family;
};

// Which window shows which model.
constexpr std::array<ModelFamily, 7> kModelFamilies{{
    {"K4210T", "K4210"},
    {"K4210R", "K4210"},
    {"V3238T", "V3238"},
    {"V3238R", "V3238"},
    {"V3338T", "V3238"},
    {"V3165T", "V3165"},
    {"V3165R", "V3165"},
}};

struct FamilyPanel {
    const char* family;
    PanelFactory make;
};

// The window of each family: one line each, filled in as the windows come.
const std::array<FamilyPanel, 3> kFamilyPanels{{
    {"K4210", [] { return static_cast<PanelWindow*>(new K4210); }},
    {"V3238", MakeV3238},
    {"V3165", MakeV3165},
}};

} // namespace

// For example "V3338T" gives "V3238", and an unlisted model gives an empty text.
QString PanelFamilyOf(const QString& model) {
    for (const ModelFamily& m : kModelFamilies) {
        if (model == QLatin1String(m.model)) {
            return QString::fromLatin1(m.family);
        }
    }
    return {};
}

// The empty family that PanelFamilyOf returns for an unknown model matches no entry, so such a
// model ends here as nullptr.
PanelFactory PanelFactoryOf(const QString& family) {
    for (const FamilyPanel& p : kFamilyPanels) {
        if (family == QLatin1String(p.family)) {
            return p.make;
        }
    }
    return nullptr;
}

QWidget* OpenPanelWindow(int selModule) {
    // Checked before ModuleName is indexed.
    if (selModule < 0 || selModule >= kModuleRows) {
        return nullptr;
    }
    const PanelFactory make =
        PanelFactoryOf(PanelFamilyOf(ModuleName[static_cast<std::size_t>(selModule)]));
    if (make == nullptr) {
        return nullptr;
    }
    return ShowPanel(make());
}

QWidget* ShowPanel(PanelWindow* made) {
    // The QPointer turns null if the window deletes itself during Form_Load, so the later checks
    // never touch a destroyed object.
    const QPointer<PanelWindow> window = made;
    if (!window->Form_Load() || !window || window->closed()) {
        return nullptr;
    }
    // Shown only after a successful load, on a window that has not closed itself.
    window->show();
    return window;
}

void InstallOpenPanel() {
    OpenPanel = OpenPanelWindow;
}

} // namespace ktrf
