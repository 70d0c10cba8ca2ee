#pragma once
// One authored matched joint: the bone path below the model root ("/"-separated, used when bones are
// looked up by name) and the humanoid-bone id (engine::HumanBodyBones, used otherwise).

#include <string>

namespace ZuvEditor {

struct PoseJoint {
  std::string BoneName;
  int BoneId = 0;

  template <class V> void Fields(V& v) {
    v("BoneName", BoneName);
    v("BoneId", BoneId);
  }
  friend bool operator==(const PoseJoint&, const PoseJoint&) = default;
};

}  // namespace ZuvEditor
