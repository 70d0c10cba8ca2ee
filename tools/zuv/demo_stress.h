#pragma once
// zuv demo --stress ROWSxCOLS [--frames N] [--interval S]: the crowd stress grid headless, timed
// with one job worker and with all of them (see demo_stress.cpp).

#include "tools/zuv/command.h"

namespace zuv_tool {

// True when the demo's arguments ask for the stress run.
bool WantsStressDemo(const Args& args);
int RunStressDemo(const Args& args);

}  // namespace zuv_tool
