// The one place the authoring asset and record types are registered with the asset layer.

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/timing/motion_timing_presets.h"
#include "authoring/tracks/bool_tag_track.h"
#include "engine/assets/asset_registration.h"

namespace ZuvEditor {

ENGINE_REGISTER_ASSET(ZuvEditor::ZuvAnimationClipComposite);
ENGINE_REGISTER_ASSET(ZuvEditor::MotionTimingPresets);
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
}

}  // namespace ZuvEditor
