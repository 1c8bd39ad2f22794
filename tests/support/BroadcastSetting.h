#pragma once

// The simulated module core lives with the simulator; this keeps includes by the
// test-support path working.
#include "../../tools/sim-module/BroadcastSetting.h"
