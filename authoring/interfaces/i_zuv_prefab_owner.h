#pragma once
// What an owner of authoring sources (the pre-process asset, an animation module) offers them: the
// character model template that sources sample their root motion on, or null.

namespace engine {
class AvatarAsset;
}

namespace ZuvEditor {

class IZuvPrefabOwner {
 public:
  virtual ~IZuvPrefabOwner() = default;
  virtual engine::AvatarAsset* Prefab() const = 0;
};

}  // namespace ZuvEditor
