#pragma once

// Moves values between a parameter window's bound controls and the register images DReg and
// MReg, each control as its Tag declares. How every family is painted and collected is
// decided here once for all windows.

namespace ktrf {

class PanelForm;

// Paints every bound control whose Tag carries [OR]; with AllCtrl every bound control. Fires
// no handler. A malformed Tag shows its message and ends the program.
void RegToForm(PanelForm& Frm, bool AllCtrl);

// Collects every bound setting control (Tag without [OR]), disabled ones too, into the images.
// A text that cannot be stored leaves its register as it was.
void FormToReg(PanelForm& Frm);

} // namespace ktrf
