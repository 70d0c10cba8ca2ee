// The one place the authoring asset and record types are registered with the asset layer.

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/idlesets/zuv_animation_idle_set.h"
#include "authoring/modules/animation_module.h"
#include "authoring/modules/motion_match_config_module.h"
#include "authoring/modules/naming_modules.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "authoring/timing/motion_timing_presets.h"
#include "authoring/tracks/bool_tag_track.h"
#include "engine/assets/asset_registration.h"

// The blend space is read at run time too and lives in the run-time namespace.
ENGINE_REGISTER_ASSET(Zuv::ZuvBlendSpace);

namespace ZuvEditor {

ENGINE_REGISTER_ASSET(ZuvEditor::ZuvAnimationClipComposite);
ENGINE_REGISTER_ASSET(ZuvEditor::MotionTimingPresets);
ENGINE_REGISTER_ASSET(ZuvEditor::ZuvAnimationIdleSet);
ENGINE_REGISTER_ASSET(ZuvEditor::AnimationModule);
ENGINE_REGISTER_ASSET(ZuvEditor::MotionMatchConfigModule);
ENGINE_REGISTER_ASSET(ZuvEditor::TagNamingModule);
ENGINE_REGISTER_ASSET(ZuvEditor::EventNamingModule);
ENGINE_REGISTER_ASSET(ZuvEditor::ZuvPreProcessData);
// User tracks and the five plain generic tracks are lists of the base and may hold any track.
ENGINE_REGISTER_RECORD(ZuvEditor::TagTrackBase, ZuvEditor::TagTrackBase, "TagTrackBase");
ENGINE_REGISTER_RECORD(ZuvEditor::FloatTagTrack, ZuvEditor::TagTrackBase, "FloatTagTrack");
ENGINE_REGISTER_RECORD(ZuvEditor::BoolTagTrack, ZuvEditor::TagTrackBase, "BoolTagTrack");
ENGINE_REGISTER_RECORD(ZuvEditor::FootStepTagTrack, ZuvEditor::TagTrackBase, "FootStepTagTrack");
// The footstep and pose-favour tracks have a fixed class.
ENGINE_REGISTER_RECORD(ZuvEditor::FootStepTagTrack, ZuvEditor::FootStepTagTrack, "FootStepTagTrack");
ENGINE_REGISTER_RECORD(ZuvEditor::FloatTagTrack, ZuvEditor::FloatTagTrack, "FloatTagTrack");

void RegisterAuthoringAssetTypes() {
  engine::RegisterAssetType<ZuvAnimationClipComposite>();
  engine::RegisterAssetType<MotionTimingPresets>();
  engine::RegisterAssetType<Zuv::ZuvBlendSpace>();
  engine::RegisterAssetType<ZuvAnimationIdleSet>();
  engine::RegisterAssetType<AnimationModule>();
  engine::RegisterAssetType<MotionMatchConfigModule>();
  engine::RegisterAssetType<TagNamingModule>();
  engine::RegisterAssetType<EventNamingModule>();
  engine::RegisterAssetType<ZuvPreProcessData>();
}

}  // namespace ZuvEditor
