#pragma once

// How the start-up windows hand over to the search window without depending on it.
//
// ShowSearchWindow is called by the port choice once the user has confirmed a port (ComName
// is set by then). It must show the search window modeless and return; its load runs inside
// the call. The program's main() sets it; tests set it to a probe. An unset hook shows
// nothing.

#include <functional>

namespace ktrf {

inline std::function<void()> ShowSearchWindow;

} // namespace ktrf
