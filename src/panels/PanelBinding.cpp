/*
 * Moves values between a parameter window's bound controls and the register images. RegToForm
 * paints each control from DReg or MReg by its family, and FormToReg collects the setting controls
 * back. Both directions check a control's Tag first; a malformed Tag shows an error code and asks
 * the program to end, and the pass stops there. Painting changes a widget only where its state
 * differs, which keeps the 100 ms refresh cheap and leaves the user's text cursor alone.
 */
#include "panels/PanelBinding.h"

#include "common/SharedState.h"
#include "panels/ModelCatalogue.h"
#include "panels/PanelForm.h"
#include "panels/PanelNumber.h"
#include "panels/RegBits.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace ktrf {

namespace {

// The code of a malformed Tag's message, by family; painting and collecting differ in the
// first digits only.
int MalformedCode(Family family) {
    // For example, a malformed CheckDx Tag met while painting gives "Err66003," followed by the
    // Tag text. The option pair shares code 5, both output-picture families share 14, and None and
    // ClickArea get 0.
    switch (family) {
    case Family::TextDReg:
        return 1;
    case Family::CheckMReg:
        return 2;
    case Family::CheckDx:
        return 3;
    case Family::ImageMReg:
        return 4;
    case Family::OptionMRegOn:
    case Family::OptionMRegOff:
        return 5;
    case Family::ComboxD:
        return 6;
    case Family::ComboxDInType:
        return 7;
    case Family::OutputPicturePid:
    case Family::OutputPictureAlm:
        return 14;
    case Family::None:
    case Family::ClickArea:
        break;
    }
    return 0;
}

// Design data that reaches here is wrong beyond repair: say which Tag, then end the program.
void StopOnMalformedTag(int prefix, const BoundControl& c) {
    // The family code is padded with zeros to three digits, so code 7 becomes "007".
    const QString text =
        QStringLiteral("Err%1%2,")
            .arg(prefix)
            .arg(MalformedCode(c.family), 3, 10, QLatin1Char('0')) +
        QString::fromUtf8(c.row->tag.data(), static_cast<qsizetype>(c.row->tag.size()));
    platform::ShowMessage(text, QStringLiteral("KTRF"), false);
    platform::services().programEnd->endProgram();
}

// The Tag's address plus the channel offset can fall outside the image; an out-of-range coil
// counts as off.
bool CoilOn(int coil) {
    return coil >= 0 && coil < kImageSize && MReg[static_cast<std::size_t>(coil)];
}

// Skips the call when the state already matches, since Paint runs on every refresh.
void SetChecked(QAbstractButton* button, bool checked) {
    if (button->isChecked() != checked) {
        button->setChecked(checked);
    }
}

void SetCheckState(QCheckBox* box, bool checked) {
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    if (box->checkState() != state) {
        box->setCheckState(state);
    }
}

// Selects the pair's button for the coil; an option without its partner can still be cleared.
void PaintOptionPair(QRadioButton* on, QRadioButton* off, bool coilOn) {
    // Qt refuses setChecked(false) on a checked auto-exclusive radio button. A lone button
    // therefore drops its exclusivity for a moment so it can be cleared, then gets it back.
    if (coilOn) {
        if (on) {
            SetChecked(on, true);
        } else if (off && off->isChecked()) {
            off->setAutoExclusive(false);
            off->setChecked(false);
            off->setAutoExclusive(true);
        }
        return;
    }
    if (off) {
        SetChecked(off, true);
    } else if (on && on->isChecked()) {
        on->setAutoExclusive(false);
        on->setChecked(false);
        on->setAutoExclusive(true);
    }
}

// Gives an empty text while SelModule is outside the module rows.
QString ModelText() {
    return SelModule >= 0 && SelModule < kModuleRows
               ? ModuleName[static_cast<std::size_t>(SelModule)]
               : QString();
}

void Paint(const BoundControl& c) {
    const ParsedTag& tag = c.tag;
    const auto reg = static_cast<std::size_t>(tag.address);
    switch (c.family) {
    case Family::TextDReg:
        if (auto* box = qobject_cast<QLineEdit*>(c.widget)) {
            const std::int16_t raw = DReg[reg];
            // formatted and formattedRaw cache the text per control, so a raw value that has not
            // changed is not formatted again.
            if (c.formattedRaw != raw) {
                c.formatted = FormatPanelNumber(raw, tag.dot);
                c.formattedRaw = raw;
            }
            // Set only when it differs: setText resets the cursor and the undo history and
            // repaints the box even for the same text.
            if (box->text() != c.formatted) {
                box->setText(c.formatted);
            }
        }
        break;
    case Family::CheckMReg:
        if (auto* box = qobject_cast<QCheckBox*>(c.widget)) {
            SetCheckState(box, MReg[reg]);
        }
        break;
    case Family::CheckDx:
        if (auto* box = qobject_cast<QCheckBox*>(c.widget)) {
            // Cast to unsigned before shifting so a negative register does not sign-extend. For
            // example, DReg -1 is 0xFFFF, and bit 15 reads as 1.
            SetCheckState(box, (static_cast<std::uint16_t>(DReg[reg]) >> tag.bit) & 1U);
        }
        break;
    case Family::ImageMReg:
        // The picture shows while the coil is off; Collect reads this back the other way, so a
        // hidden picture means on.
        c.widget->setVisible(!MReg[reg]);
        break;
    case Family::OptionMRegOn:
        // The On member passes itself as "on" and its partner as "off", and the Off member passes
        // the reverse. Either member of a pair therefore paints both buttons the same way.
        PaintOptionPair(qobject_cast<QRadioButton*>(c.widget),
                        qobject_cast<QRadioButton*>(c.partner), MReg[reg]);
        break;
    case Family::OptionMRegOff:
        PaintOptionPair(qobject_cast<QRadioButton*>(c.partner),
                        qobject_cast<QRadioButton*>(c.widget), MReg[reg]);
        break;
    case Family::ComboxD:
        if (auto* list = qobject_cast<QComboBox*>(c.widget)) {
            // A value the list has no entry for shows no selection.
            const int value = DReg[reg];
            // For example, a register value of 5 in a three-entry list gives -1, and so no
            // selection.
            const int index = value >= 0 && value < list->count() ? value : -1;
            if (list->currentIndex() != index) {
                list->setCurrentIndex(index);
            }
        }
        break;
    case Family::ComboxDInType:
        if (auto* list = qobject_cast<QComboBox*>(c.widget)) {
            ShowInType(list, ModelText(), DReg[reg]);
        }
        break;
    case Family::OutputPicturePid:
    case Family::OutputPictureAlm: {
        // The Tag names the channel-1 coil; PIDChSel or ALMChSel shifts it to the selected
        // channel. An _ON picture shows while that coil is set, and an _OFF picture while it is
        // clear.
        const int offset = c.family == Family::OutputPicturePid ? PIDChSel : ALMChSel;
        c.widget->setVisible(CoilOn(tag.address + offset) == c.showsOn);
        break;
    }
    case Family::None:
    case Family::ClickArea:
        break;
    }
}

void Collect(const BoundControl& c) {
    const ParsedTag& tag = c.tag;
    const auto reg = static_cast<std::size_t>(tag.address);
    switch (c.family) {
    case Family::TextDReg:
        if (auto* box = qobject_cast<QLineEdit*>(c.widget)) {
            // The input check refuses what cannot be stored; never store a wrapped value.
            if (const auto value = PanelRegisterValue(box->text(), tag.dot)) {
                DReg[reg] = *value;
            }
        }
        break;
    case Family::CheckMReg:
        if (auto* box = qobject_cast<QCheckBox*>(c.widget)) {
            // A partially checked box stores false.
            MReg[reg] = box->checkState() == Qt::Checked;
        }
        break;
    case Family::CheckDx:
        if (auto* box = qobject_cast<QCheckBox*>(c.widget)) {
            // A grayed box clears its bit.
            DReg[reg] = SetRegBit(DReg[reg], static_cast<std::uint8_t>(tag.bit),
                                  box->checkState() == Qt::Checked);
        }
        break;
    case Family::ImageMReg:
        // This mirrors Paint: a hidden picture stores the coil as on.
        MReg[reg] = c.widget->isHidden();
        break;
    case Family::OptionMRegOn:
        // Only the On member stores its value. The Off member is skipped, so each pair writes its
        // coil once.
        if (auto* on = qobject_cast<QRadioButton*>(c.widget)) {
            MReg[reg] = on->isChecked();
        }
        break;
    case Family::ComboxD:
        if (auto* list = qobject_cast<QComboBox*>(c.widget)) {
            const int index = list->currentIndex();
            // No selection because the module's value has no entry: keep that value rather
            // than invent one.
            const int value = DReg[reg];
            // A selection is always stored, and so is -1 when the register held a value the list
            // has an entry for (or -1). For example, with three entries and DReg 7 showing no
            // selection, 7 stays; with DReg 2 and the selection cleared, -1 is stored.
            if (index >= 0 || (value >= -1 && value < list->count())) {
                DReg[reg] = static_cast<std::int16_t>(index);
            }
        }
        break;
    case Family::ComboxDInType:
        if (auto* list = qobject_cast<QComboBox*>(c.widget)) {
            // With no selection, currentIndex is -1, which GetInType also maps for storage.
            DReg[reg] = GetInType(ModelText(), static_cast<std::int16_t>(list->currentIndex()));
        }
        break;
    case Family::OptionMRegOff:
    case Family::OutputPicturePid:
    case Family::OutputPictureAlm:
    case Family::None:
    case Family::ClickArea:
        break;
    }
}

} // namespace

// Both walks return at the first malformed Tag, so nothing more is painted after the program has
// been asked to end.
void RegToForm(PanelForm& Frm, bool AllCtrl) {
    const auto& controls = Frm.Controls();
    const auto paint = [&](const BoundControl& c) {
        if (!c.tag.wellFormed) {
            StopOnMalformedTag(66, c);
            return false;
        }
        Paint(c);
        return true;
    };
    if (!AllCtrl) {
        // The 100 ms refresh: only the live values, found once when the window was built.
        for (const std::size_t i : Frm.LiveControls()) {
            if (!paint(controls[i])) {
                return;
            }
        }
        return;
    }
    for (const BoundControl& c : controls) {
        // None and ClickArea controls have nothing to paint and are not Tag-checked.
        if (c.family != Family::None && c.family != Family::ClickArea && !paint(c)) {
            return;
        }
    }
}

// Only the seven families that store a value are visited; OptionMRegOff, the output pictures,
// click areas and unbound controls are skipped.
void FormToReg(PanelForm& Frm) {
    const auto& controls = Frm.Controls();
    const std::size_t count = controls.size();
    for (std::size_t i = 0; i < count; ++i) {
        const BoundControl& c = controls[i];
        switch (c.family) {
        case Family::TextDReg:
        case Family::CheckMReg:
        case Family::CheckDx:
        case Family::ImageMReg:
        case Family::OptionMRegOn:
        case Family::ComboxD:
        case Family::ComboxDInType:
            break;
        default:
            continue;
        }
        // Read-only controls are skipped before the Tag check, so a malformed [OR] Tag is reported
        // by RegToForm, not here.
        if (c.tag.readOnly) {
            continue;
        }
        if (!c.tag.wellFormed) {
            StopOnMalformedTag(67, c);
            return;
        }
        Collect(c);
    }
}

} // namespace ktrf
