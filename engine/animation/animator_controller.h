#pragma once
// The minimal animator controller: layers of states, each state playing one clip at a speed. There are
// no parameters or automatic transitions; callers switch states with Play / CrossFade (through the
// Animator or an animator-controller node). Each animator-controller node keeps its own run-time
// state, so one controller can drive many characters.

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class AnimationClip;
class AvatarMask;

struct AnimatorControllerState {
  std::string name;               // unique within its layer
  AnimationClip* clip = nullptr;  // not owned; null plays the bind pose
  float speed = 1.0f;             // multiplier of the layer's time
};

struct AnimatorControllerLayer {
  std::string name = "Base Layer";
  std::vector<AnimatorControllerState> states;
  int defaultState = 0;              // index into states; played when the node is created
  float defaultWeight = 1.0f;        // [0, 1]; layer 0 always plays at full weight
  bool additive = false;             // adds its difference from the bind pose (layers above 0)
  const AvatarMask* mask = nullptr;  // not owned; read when a node is created; null drives all bones
  bool ikPass = false;               // the animator calls OnAnimatorIK(layer index) for this layer
};

class AnimatorController : public Object {
 public:
  explicit AnimatorController(std::string name = {}) : Object(std::move(name)) {}

  // Returns the new layer's index.
  int AddLayer(AnimatorControllerLayer layer);
  // Adds a state to a layer; returns its index or -1 for a bad layer or a taken name.
  int AddState(int layer, AnimatorControllerState state);
  int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
  const AnimatorControllerLayer* GetLayer(int layer) const;
  AnimatorControllerLayer* GetLayer(int layer);
  // State index by StringToHash(name) (or of "Layer.State"); -1 when absent.
  int FindState(int layer, int stateHash) const;

  std::vector<AnimatorControllerLayer> m_layers;
};

}  // namespace engine
