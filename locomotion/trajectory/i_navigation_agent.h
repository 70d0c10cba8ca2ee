#pragma once
// The navigation agent the AI control modes and the AI generators steer by: the engine's agent
// interface (NavMeshAgent implements it). Generators look it up on their object or below it.

#include "engine/navigation/i_navigation_agent.h"

namespace Zuv {

using INavigationAgent = engine::INavigationAgent;

}  // namespace Zuv
