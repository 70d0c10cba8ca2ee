/*
 * Builds one category from another, either by sharing the source's composite references or by
 * filling a store with new composite assets that point back at their new owner.
 */
#include "authoring/modules/composite_category.h"

#include "engine/assets/asset_store.h"

namespace ZuvEditor {

CompositeCategory::CompositeCategory(const CompositeCategory& a_copy, engine::Asset* a_parentObj, bool a_mirrored,
                                     engine::AssetStore* a_store)
    : CatagoryName(a_copy.CatagoryName),
      IgnoreEdges_default(a_copy.IgnoreEdges_default),
      Extrapolate_default(a_copy.Extrapolate_default),
      FlattenTrajectory_default(a_copy.FlattenTrajectory_default),
      RuntimeSplicing_default(a_copy.RuntimeSplicing_default),
      RequireTags_default(a_copy.RequireTags_default),
      FavourTags_default(a_copy.FavourTags_default) {
  Composites.reserve(a_copy.Composites.size());
  for (const CompositeRef& ref : a_copy.Composites) {
    const ZuvAnimationClipComposite* source = ref.Get();
    // The reference is shared without being resolved, so an entry whose composite is missing stays
    // in the copy; the store path below drops such an entry.
    if (!a_store) {
      if (!a_mirrored) Composites.push_back(ref);
      continue;
    }
    if (!source) continue;
    auto* copy = a_store->Create<ZuvAnimationClipComposite>(source->GetName() + (a_mirrored ? "_Mirrored" : ""));
    copy->CopyData(*source, a_mirrored);
    copy->CompositeName = source->CompositeName;
    copy->SetCategoryId(source->GetCategoryId());
    // The type name picks the owner field: a parent that is not an AnimationModule is taken as a
    // pre-process asset. With a null parent both fields stay as CopyData left them.
    if (a_parentObj) {
      // The copy belongs to the new owner only.
      if (a_parentObj->GetTypeName() == std::string("AnimationModule")) {
        copy->SetTargetAnimModule(a_parentObj);
        copy->SetTargetPreProcess(nullptr);
      } else {
        copy->SetTargetPreProcess(a_parentObj);
        copy->SetTargetAnimModule(nullptr);
      }
    }
    Composites.emplace_back(copy);
  }
}

}  // namespace ZuvEditor
