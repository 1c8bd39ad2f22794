/*
 * Checks a parameter window's inputs in the table's control order. Number boxes go through
 * BoxPasses, the two list families through ListPasses, and every other family passes. The first
 * failure stops the walk with one message in the current Language.
 */
#include "panels/PanelInput.h"

#include "common/SharedState.h"
#include "panels/PanelForm.h"
#include "panels/PanelNumber.h"
#include "platform/Services.h"

#include <QComboBox>
#include <QLineEdit>

namespace ktrf {

namespace {

// The tests run in order: the control must be a line edit, its text a parsable number, and its
// rounded whole within 32 bits.
bool BoxPasses(const BoundControl& c) {
    const auto* box = qobject_cast<const QLineEdit*>(c.widget);
    if (!box) {
        return false;
    }
    const auto number = ParsePanelNumber(box->text());
    if (!number) {
        return false;
    }
    const auto whole = RoundToInt32(*number);
    if (!whole) {
        return false;
    }
    // What the collection would store must fit the register; live boxes are never stored.
    if (!c.tag.readOnly && !RoundToInt16(*number * c.tag.dot)) {
        return false;
    }
    // Limits judge the rounded typed number, not the scaled one: with "[Max]60;", "60.4" rounds to
    // 60 and passes, while "60.6" rounds to 61 and fails. A disabled box needs only a storable
    // number.
    return !OwnEnabled(c.widget) || InTagLimits(c.row->tag, *whole);
}

bool ListPasses(const BoundControl& c) {
    const auto* list = qobject_cast<const QComboBox*>(c.widget);
    if (!list) {
        return false;
    }
    // An enabled list must show an entry; a disabled one passes with none selected.
    return !OwnEnabled(c.widget) || list->currentIndex() >= 0;
}

} // namespace

bool CheckPanelInput(PanelForm& Frm) {
    const auto& controls = Frm.Controls();
    const std::size_t count = controls.size();
    for (std::size_t i = 0; i < count; ++i) {
        const BoundControl& c = controls[i];
        bool passes = true;
        switch (c.family) {
        case Family::TextDReg:
            passes = BoxPasses(c);
            break;
        case Family::ComboxD:
        case Family::ComboxDInType:
            passes = ListPasses(c);
            break;
        default:
            break;
        }
        if (!passes) {
            platform::ShowMessage(Language == 0
                                      ? QStringLiteral("存在非法设定字符或者超过允许的上下限!   ")
                                      : QStringLiteral("Setting data illegal.  "),
                                  QStringLiteral("KTRF"), true);
            return false;
        }
    }
    return true;
}

} // namespace ktrf
