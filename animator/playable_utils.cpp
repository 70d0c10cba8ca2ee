/*
 * Takes graph node trees apart with two mutually recursive methods, so that a node is destroyed
 * only after its inputs have been unplugged and destroyed.
 */
#include "animator/playable_utils.h"

namespace Zuv {

void PlayableUtils::DestroyPlayableRecursive(engine::PlayableHandle node) {
  if (!node.IsValid()) return;
  DestroyChildPlayables(node);
  node.Destroy();
}

void PlayableUtils::DestroyChildPlayables(engine::PlayableHandle node) {
  if (!node.IsValid()) return;
  const int count = node.GetInputCount();
  for (int port = 0; port < count; ++port) {
    engine::PlayableHandle input = node.GetInput(port);
    if (!input.IsValid()) continue;
    node.DisconnectInput(port);
    DestroyPlayableRecursive(input);
  }
}

}  // namespace Zuv
