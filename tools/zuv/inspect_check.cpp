/*
 * Runs an authored asset through the checks and turns what they find into a verdict and exit code.
 * The asset is loaded into a local store beside its folder's assets and references are resolved,
 * then a chain of casts picks the branch for its type. Where a branch looks for dangling
 * references, it does so before validation, because validation changes the data. Each supported
 * type prints its check results as it goes and collects blocking problems in one list. An empty
 * list at the end means success; otherwise the problems are printed and the count goes to the
 * error log.
 */
#include "tools/zuv/inspect_check.h"

#include <cstdio>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/idlesets/zuv_animation_idle_set.h"
#include "authoring/inspect_text.h"
#include "authoring/modules/animation_module.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "tools/zuv/asset_folders.h"

namespace zuv_tool {

namespace {

namespace fs = std::filesystem;
using namespace ZuvEditor;

// Event markers of the composites that name no known event after validation.
size_t DetachedMarkers(const std::vector<CompositeCategory>& a_categories) {
  // A negative EventId marks a marker without an event, so ids 4, -1, 0 and -1 count as 2.
  // Composite references that resolve to nothing are skipped, and a composite listed in two
  // categories is counted for each listing.
  size_t detached = 0;
  for (const CompositeCategory& category : a_categories)
    for (const CompositeRef& composite : category.Composites)
      if (composite.Get())
        for (const EventMarker& marker : composite.Get()->Events) detached += marker.EventId < 0 ? 1 : 0;
  return detached;
}

// References to clips (and sources) whose files were not found among the loaded assets: VerifyData
// drops missing clips, so these are reported before it runs.
void DanglingReferences(const SourceLists& a_sources, const std::string& a_owner,
                        std::vector<std::string>& a_problems) {
  // Shared by the loops below; a_where names the holder of the clip, so the message leads back to
  // the asset to edit.
  auto clip = [&](const ClipRef& a_clip, const std::string& a_where) {
    if (a_clip.IsDangling())
      a_problems.push_back(a_owner + ": " + a_where + " refers to clip " + engine::AssetIdToString(a_clip.GetId()) +
                           ", which is not among the assets");
  };
  // A null list means the caller has no sources of that kind, which lets a single source be
  // checked through the same function.
  if (a_sources.categories)
    for (const CompositeCategory& category : *a_sources.categories)
      for (const CompositeRef& ref : category.Composites) {
        // A dangling composite is reported itself, since its clip cannot be reached; only a
        // resolved one is searched further. A reference that is neither dangling nor resolved adds
        // nothing.
        if (ref.IsDangling())
          a_problems.push_back(a_owner + ": category '" + category.CatagoryName + "' refers to composite " +
                               engine::AssetIdToString(ref.GetId()) + ", which is not among the assets");
        else if (const ZuvAnimationClipComposite* composite = ref.Get())
          clip(composite->PrimaryClip, "composite '" + composite->GetName() + "'");
      }
  if (a_sources.idleSets)
    for (const IdleSetRef& ref : *a_sources.idleSets) {
      if (ref.IsDangling())
        a_problems.push_back(a_owner + ": idle set " + engine::AssetIdToString(ref.GetId()) +
                             " is not among the assets");
      else if (const ZuvAnimationIdleSet* set = ref.Get()) {
        // The same clip missing from several places in a set gives one problem for each place.
        clip(set->PrimaryClip, "idle set '" + set->GetName() + "'");
        for (const ClipRef& c : set->SecondaryClips) clip(c, "idle set '" + set->GetName() + "'");
        for (const ClipRef& c : set->TransitionClips) clip(c, "idle set '" + set->GetName() + "'");
      }
    }
  if (a_sources.blendSpaces)
    for (const BlendSpaceRef& ref : *a_sources.blendSpaces) {
      if (ref.IsDangling())
        a_problems.push_back(a_owner + ": blend space " + engine::AssetIdToString(ref.GetId()) +
                             " is not among the assets");
      else if (const Zuv::ZuvBlendSpace* space = ref.Get())
        for (const ClipRef& c : space->Clips()) clip(c, "blend space '" + space->GetName() + "'");
    }
}

const char* RigText(bool a_useGeneric) { return a_useGeneric ? "generic" : "humanoid"; }

// Adds one problem at most: a missing first clip is reported instead of a rig mismatch. The caller
// works out a_hasClip because the source types keep their clips in different members. The false
// argument asks for humanoid compatibility.
void SourceProblems(const IZuvAnim& a_source, const std::string& a_what, bool a_hasClip,
                    std::vector<std::string>& a_problems) {
  if (!a_hasClip)
    a_problems.push_back(a_what + " has no (first) clip");
  else if (!a_source.CheckAnimationCompatibility(false))
    a_problems.push_back(a_what + " holds clips that are not all humanoid");
}

}  // namespace

int CheckAuthoredAsset(const fs::path& file, std::vector<fs::path> assetDirs) {
  // Without given folders the file's own is used: "anims/walk.json" gives "anims", while a bare
  // "walk.json" has no parent path and gives ".".
  if (assetDirs.empty()) assetDirs.push_back(file.has_parent_path() ? file.parent_path() : fs::path("."));
  engine::AssetStore store;
  LoadAssetFolders(store, assetDirs, {file});
  engine::Asset* asset = store.Load(file);
  if (!asset) return 1;
  // Comes before the branches because they follow references through Get() and IsDangling().
  store.ResolveAll();
  const std::string name = file.string();
  std::vector<std::string> problems;

  // The first cast that succeeds decides the branch, so a type derived from another one tested
  // here would have to be placed before its base.
  if (auto* data = dynamic_cast<ZuvPreProcessData*>(asset)) {
    const bool useGeneric = data->GetBonesByName();
    DanglingReferences(data->OwnSources(), "the asset", problems);
    // Modules are searched here, ahead of the asset's ValidateData, and named in the message so
    // that their problems can be told from the asset's own.
    for (const AnimationModuleRef& ref : data->AnimationModules())
      if (const AnimationModule* module = ref.Get())
        DanglingReferences({&module->CompositeCategories(), &module->AnimationIdleSets(), &module->BlendSpaces()},
                           "module '" + module->GetName() + "'", problems);
    data->ValidateData();
    std::printf("%s: ValidateData: %s verified\n", name.c_str(), SourcesText(data->OwnSources()).c_str());
    // Must run before DetachedMarkers, whose count relies on the ids this leaves in the markers.
    data->ValidateEventMarkers();
    std::printf("%s: ValidateEventMarkers: %zu event names, %zu markers name no event\n", name.c_str(),
                data->EventNames().size(), DetachedMarkers(data->CompositeCategories()));
    // Only printed here. The problems of this branch come from the dangling references and from
    // FindPreProcessProblems.
    const bool compatible = data->CheckAnimationCompatibility(useGeneric);
    std::printf("%s: CheckAnimationCompatibility(%s): %s\n", name.c_str(), RigText(useGeneric),
                compatible ? "true" : "false");
    for (const AnimationModuleRef& ref : data->AnimationModules())
      if (AnimationModule* module = ref.Get()) {
        module->ValidateData();
        std::printf("%s: module '%s': %s\n", name.c_str(), module->GetName().c_str(),
                    SourcesText({&module->CompositeCategories(), &module->AnimationIdleSets(), &module->BlendSpaces()})
                        .c_str());
      }
    // Asked last, after the asset and its modules have been validated, and appended so that the
    // dangling references stay first in the output.
    for (std::string& problem : data->FindPreProcessProblems()) problems.push_back(std::move(problem));
  } else if (auto* module = dynamic_cast<AnimationModule*>(asset)) {
    DanglingReferences({&module->CompositeCategories(), &module->AnimationIdleSets(), &module->BlendSpaces()},
                       "the module", problems);
    module->ValidateData();
    std::printf(
        "%s: ValidateData: %s verified\n", name.c_str(),
        SourcesText({&module->CompositeCategories(), &module->AnimationIdleSets(), &module->BlendSpaces()}).c_str());
    // A null EventNames() means there are no names to compare with, so no marker count is given.
    // The joined string is a temporary that lives until printf returns, which keeps its c_str()
    // valid.
    std::printf("%s: ValidateEventMarkers: %s\n", name.c_str(),
                module->EventNames()
                    ? (std::to_string(module->EventNames()->size()) + " event names, " +
                       std::to_string(DetachedMarkers(module->CompositeCategories())) + " markers name no event")
                          .c_str()
                    : "no event-naming module, markers not checked");
    const bool compatible = module->CheckAnimationCompatibility(false);
    std::printf("%s: CheckAnimationCompatibility(humanoid): %s\n", name.c_str(), compatible ? "true" : "false");
    // A missing source or clip takes precedence over the rig mismatch, so these two tests add one
    // problem at most.
    if (!module->AreZuvAnimsValid())
      problems.push_back("the module holds a missing source or one without its (first) clip");
    else if (!compatible)
      problems.push_back("the module holds clips that are not all humanoid");
  } else if (auto* space = dynamic_cast<Zuv::ZuvBlendSpace*>(asset)) {
    // Wraps the asset in a list of one so that DanglingReferences can take it. The list needs a
    // name because SourceLists is given its address.
    const std::vector<BlendSpaceRef> self{BlendSpaceRef(space)};
    DanglingReferences({nullptr, nullptr, &self}, "the blend space", problems);
    space->VerifyData();
    const size_t grid = space->CalculateScatterPositions().size();
    std::printf("%s: VerifyData: %zu clips; %zu scatter positions\n", name.c_str(), space->Clips().size(), grid);
    // Evaluated after VerifyData, so it sees the clips that were kept. The empty test must come
    // first, as front() on an empty vector is undefined.
    const bool hasClip = !space->Clips().empty() && space->Clips().front().Get();
    std::printf("%s: CheckAnimationCompatibility(humanoid): %s\n", name.c_str(),
                space->CheckAnimationCompatibility(false) ? "true" : "false");
    SourceProblems(*space, "the blend space", hasClip, problems);
  } else if (auto* set = dynamic_cast<ZuvAnimationIdleSet*>(asset)) {
    // As for a blend space, a list of one with null for the other two kinds.
    const std::vector<IdleSetRef> self{IdleSetRef(set)};
    DanglingReferences({nullptr, &self, nullptr}, "the idle set", problems);
    set->VerifyData();
    std::printf("%s: VerifyData: %zu secondary, %zu transition clips\n", name.c_str(), set->SecondaryClips.size(),
                set->TransitionClips.size());
    std::printf("%s: CheckAnimationCompatibility(humanoid): %s\n", name.c_str(),
                set->CheckAnimationCompatibility(false) ? "true" : "false");
    SourceProblems(*set, "the idle set", set->PrimaryClip.Get() != nullptr, problems);
  } else if (auto* composite = dynamic_cast<ZuvAnimationClipComposite*>(asset)) {
    composite->VerifyData();
    std::printf("%s: VerifyData: done\n", name.c_str());
    std::printf("%s: CheckAnimationCompatibility(humanoid): %s\n", name.c_str(),
                composite->CheckAnimationCompatibility(false) ? "true" : "false");
    SourceProblems(*composite, "the composite", composite->PrimaryClip.Get() != nullptr, problems);
  } else {
    // Nothing has been checked at this point, so the result is 2 rather than the 1 of an asset
    // that fails.
    engine::Log::Error(
        name + ": a " + asset->GetTypeName() +
        "; --check covers pre-process assets, animation modules, composites, blend spaces and idle sets");
    return 2;
  }

  // Problems go to stdout with the check results; the closing failure line goes through the error
  // log.
  for (const std::string& problem : problems) std::printf("%s: problem: %s\n", name.c_str(), problem.c_str());
  if (problems.empty()) {
    std::printf("%s: can be pre-processed\n", name.c_str());
    return 0;
  }
  // The noun follows the count: "(1 problem)" but "(3 problems)".
  engine::Log::Error(name + ": cannot be pre-processed (" + std::to_string(problems.size()) +
                     (problems.size() == 1 ? " problem)" : " problems)"));
  return 1;
}

}  // namespace zuv_tool
