#pragma once
// Destruction of animation-graph node trees built by the animator (slot trees of clips, mixers).

#include "engine/animation/graph/playable_handle.h"

namespace Zuv {

class PlayableUtils {
 public:
  // Destroys every valid input subtree depth first (disconnecting it from `node` first), then the
  // node itself. The input count is taken once at the start. A node reached twice (shared by two
  // parents) is destroyed once: the second visit finds it invalid.
  static void DestroyPlayableRecursive(engine::PlayableHandle node);
  // The same for the inputs only; `node` stays, with its ports empty.
  static void DestroyChildPlayables(engine::PlayableHandle node);
};

}  // namespace Zuv
