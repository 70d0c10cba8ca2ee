#pragma once
// The navigation agent the AI control modes steer by. The navigation layer's agent component
// implements it; the generators only look it up on their object or below it at start and, while
// none is found, keep to user input. The queries the AI modes read arrive with those modes.

namespace Zuv {

class INavigationAgent {
 public:
  virtual ~INavigationAgent() = default;
};

}  // namespace Zuv
