#pragma once
// A named group of clip composites with the defaults for new composites of the group, and the
// defaults an animation module holds for its new sources (the editor applies them; nothing else
// reads them). A composite's CategoryId is the index of its category.

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/composites/zuv_animation_clip_composite.h"
#include "database/records/tags.h"
#include "engine/assets/asset_ref.h"

namespace engine {
class Asset;
class AssetStore;
}  // namespace engine

namespace ZuvEditor {

using CompositeRef = engine::AssetRef<ZuvAnimationClipComposite>;

class CompositeCategory {
 public:
  CompositeCategory() = default;
  explicit CompositeCategory(std::string a_name) : CatagoryName(std::move(a_name)) {}
  // A copy of a_copy: its name and defaults, and its composites. With a store, each composite is
  // copied (CopyData with the mirror flag) into a new composite asset of that store owned by
  // a_parentObj (an animation module or a pre-process asset) and named after its source (with the
  // suffix "_Mirrored" when mirrored); without a store the copy refers to the same composites, which
  // is only done unmirrored (mirrored without a store, the copy has no composites, as a mirrored
  // copy cannot share them).
  CompositeCategory(const CompositeCategory& a_copy, engine::Asset* a_parentObj, bool a_mirrored,
                    engine::AssetStore* a_store = nullptr);
  CompositeCategory(const CompositeCategory&) = default;
  CompositeCategory& operator=(const CompositeCategory&) = default;

  template <class V> void Fields(V& v) {
    v("CatagoryName", CatagoryName);
    v("Composites", Composites);
    v("IgnoreEdges_default", IgnoreEdges_default);
    v("Extrapolate_default", Extrapolate_default);
    v("FlattenTrajectory_default", FlattenTrajectory_default);
    v("RuntimeSplicing_default", RuntimeSplicing_default);
    v("RequireTags_default", RequireTags_default);
    v("FavourTags_default", FavourTags_default);
  }

  std::string CatagoryName;
  std::vector<CompositeRef> Composites;
  bool IgnoreEdges_default = false;
  bool Extrapolate_default = true;
  bool FlattenTrajectory_default = false;
  bool RuntimeSplicing_default = false;
  Zuv::ETags RequireTags_default = Zuv::ETags::None;
  Zuv::ETags FavourTags_default = Zuv::ETags::None;
};

inline constexpr const char* kDefaultCompositeCategoryName = "Composite Category";

struct AnimModuleDefaults {
  bool IgnoreEdges = false;
  bool Extrapolate = true;
  bool FlattenTrajectory = false;
  bool RuntimeSplicing = false;
  EBlendSpaceType BlendSpaceType = EBlendSpaceType::ScatterX;
  glm::vec2 ScatterSpacing{0.05f, 0.05f};
  bool NormalizeBlendSpace = true;
  glm::vec2 BlendSpaceMagnitude{1.0f, 1.0f};
  glm::vec2 BlendSpaceSmoothing{0.25f, 0.25f};
  int MinLoops = 1;
  int MaxLoops = 2;
  Zuv::ETags RequireTags = Zuv::ETags::None;
  Zuv::ETags FavourTags = Zuv::ETags::None;

  template <class V> void Fields(V& v) {
    v("IgnoreEdges", IgnoreEdges);
    v("Extrapolate", Extrapolate);
    v("FlattenTrajectory", FlattenTrajectory);
    v("RuntimeSplicing", RuntimeSplicing);
    v("BlendSpaceType", BlendSpaceType);
    v("ScatterSpacing", ScatterSpacing);
    v("NormalizeBlendSpace", NormalizeBlendSpace);
    v("BlendSpaceMagnitude", BlendSpaceMagnitude);
    v("BlendSpaceSmoothing", BlendSpaceSmoothing);
    v("MinLoops", MinLoops);
    v("MaxLoops", MaxLoops);
    v("RequireTags", RequireTags);
    v("FavourTags", FavourTags);
  }
};

}  // namespace ZuvEditor
