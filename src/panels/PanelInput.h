#pragma once

namespace ktrf {

class PanelForm;

// Looks at every input of the window before a Save or Download: every number box must hold a
// number its register can take, enabled boxes must lie within their limits, enabled lists
// must have an entry selected. False after the one message at the first failure.
bool CheckPanelInput(PanelForm& Frm);

} // namespace ktrf
