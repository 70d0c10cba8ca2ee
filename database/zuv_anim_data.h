#pragma once
// The pose database asset: every sampled pose, the animation records, events, idle sets, foot-step
// tracks, name tables and calibration sets. Shared by every animator that uses it; at run time it
// counts its users and owns one search-ready native copy per required-tag set.
//
// Native-copy ownership: the copies are handed out as std::shared_ptr<const ZuvNativeAnimData>.
// Disposing (last release, enable/disable, destroy) frees the arrays of copies nobody else holds; a
// copy still held by an animator keeps its arrays until that holder drops it, so a reset while
// animators run can never free memory their jobs read. Each rebuild of the copies raises
// NativeDataGeneration(): a holder that sized buffers from MaxPoseUseCount() must re-size when the
// generation it sized for is no longer current. Users drop their copies before they release the
// asset, so that the last release frees the arrays at once; a copy still held at that moment keeps
// its arrays until its holder has let go and the asset has rebuilt its copies or been deleted.
//
// Main thread only (worker jobs read only the copies' arrays).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/native/zuv_native_anim_data.h"
#include "database/records/calibration_data.h"
#include "database/records/complex_anim_records.h"
#include "database/records/event_data.h"
#include "database/records/footstep_tag_track_data.h"
#include "database/records/pose_data.h"
#include "database/records/tags.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/humanoid.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace Zuv {

class PoseMask;

class ZuvAnimData : public engine::Asset {
  ENGINE_ASSET_TYPE(ZuvAnimData, "ZuvAnimData")

  int StartPoseId = 0;
  float PoseInterval = 0.1f;                                   // seconds between consecutive sampled poses
  std::vector<float> PosePredictionTimes;                      // seconds; N = 1..12 trajectory points
  std::vector<engine::AssetRef<engine::AnimationClip>> Clips;  // indexed by clip id
  std::vector<engine::HumanBodyBones> MatchBones;              // M = 1..8 matched joints
  std::vector<std::string> MatchBonesGeneric;                  // last path segment of each matched joint
  std::vector<PoseData> Poses;                                 // a pose's id is its index
  std::vector<EventData> Events;
  std::vector<std::shared_ptr<CalibrationData>> CalibrationSets;  // set 0 is the animator's default
  std::vector<IdleSetData> IdleSets;
  std::vector<BlendSpaceData> BlendSpaces;
  std::vector<ClipData> ClipsData;
  std::vector<CompositeData> Composites;
  std::vector<BlendClipData> BlendClips;
  std::vector<std::string> BlendSpaceNames;
  std::vector<std::string> EventNames;
  std::vector<std::string> TagNames;
  std::vector<std::string> FavourTagNames;
  std::vector<std::string> UserTagNames;
  std::vector<std::string> IdleTraits;
  std::vector<FootstepTagTrackData> LeftFootSteps;   // by tracks id
  std::vector<FootstepTagTrackData> RightFootSteps;  // by tracks id
  std::vector<std::string> CurveNames;
  engine::AssetRef<PoseMask> poseMask;  // may be null
  int PoseUtilisationLevel = 1;
  bool GetBonesByName = false;

  ZuvAnimData() = default;
  ~ZuvAnimData() override;

  // ---- Native copies ----------------------------------------------------------------------
  // Adds a user; on first use builds one copy per distinct Tags word (DoNotUse poses skipped) in
  // order of first appearance, then the curve maps of ClipsData, Composites, BlendSpaces and
  // BlendClips. Returns the generation of the copies the caller now uses.
  int InitializeNativeData();
  // Removes a user; at 0 disposes the copies. No-op when not initialised.
  void ReleaseNativeData();
  // As ReleaseNativeData, but only when `a_generation` is the current one: a user that initialised
  // before a reset (enable/disable) must not take a use away from the users that came after it.
  void ReleaseNativeData(int a_generation);
  // Frees the arrays of every copy nobody else holds; the map keeps its entries. Idempotent.
  void DisposeAll();

  // The copy of a required-tag set, or null when there is none (or the data is not initialised).
  std::shared_ptr<const ZuvNativeAnimData> GetNativeAnimData(ETags a_tags) const;
  // The copies in build order (first appearance of their Tags among the poses).
  const std::vector<std::pair<ETags, std::shared_ptr<ZuvNativeAnimData>>>& NativeAnimData() const {
    return m_nativeAnimData;
  }
  // Largest UsedPoseIds length among the copies, 0 without copies.
  int MaxPoseUseCount() const;
  int RefCount() const { return m_refCount; }
  bool IsInitialized() const { return m_isInitialized; }
  // Raised by each build of the copies; 0 before the first.
  int NativeDataGeneration() const { return m_generation; }

  // Whether pose id p passes the pose mask (always, without a mask).
  bool PassesPoseMask(int a_poseId) const;

  // The stored invariants: a positive PoseInterval, MatchBones that are human bones, every pose's
  // id its index, its links and clip id in range, one joint per MatchBones entry and one
  // trajectory point per prediction time, all finite. False with the first fault in *a_error.
  bool Validate(std::string* a_error = nullptr) const;

  // ---- Maintenance ------------------------------------------------------------------------
  // Nulls PosePredictionTimes, Clips, LeftFootSteps, RightFootSteps, MatchBones and IdleTraits (the
  // pre-processor refills them).
  void ResetAllData();
  // Validated copies of the list, or one default "Calibration 0" (3 / 1 per joint).
  void InitializeCalibration(const std::vector<std::shared_ptr<CalibrationData>>* a_list);
  // The shared rule of InitializeCalibration for assets and calibration modules; null entries are
  // skipped (with the module's warning) rather than dereferenced.
  static std::vector<std::shared_ptr<CalibrationData>> MakeValidatedCalibrationCopies(
      const std::vector<std::shared_ptr<CalibrationData>>* a_list, const ZuvAnimData* a_target);

  // ---- Lookups ----------------------------------------------------------------------------
  int BlendSpaceIdFromName(const std::string& a_name) const;
  int EventIdFromName(const std::string& a_name) const;
  int TagFromName(const std::string& a_name) const;
  int FavourTagFromName(const std::string& a_name) const;
  int UserTagFromName(const std::string& a_name) const;
  int IdleTraitFromName(const std::string& a_name) const;
  int IdleTraitFromName(const std::vector<std::string>* a_names) const;
  int CurveIdFromName(const char* a_name) const;
  int CurveIdFromName(const std::string& a_name) const { return CurveIdFromName(a_name.c_str()); }

  // The record of a pose's animation by its AnimType, as read-only access into this asset (no
  // copy is made, and the caller cannot change the asset through it). Null for idle-set, sequence
  // and 1D blend-space poses and for an AnimId outside its array.
  const IComplexAnimData* GetComplexAnim(const PoseData& a_pose) const;

  // ---- Engine notifications -----------------------------------------------------------------
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  template <class V> void Fields(V& v) {
    v("StartPoseId", StartPoseId);
    v("PoseInterval", PoseInterval);
    v("PosePredictionTimes", PosePredictionTimes);
    v("Clips", Clips);
    v("MatchBones", MatchBones);
    v("MatchBonesGeneric", MatchBonesGeneric);
    v("Poses", Poses);
    v("Events", Events);
    v("CalibrationSets", CalibrationSets);
    v("IdleSets", IdleSets);
    v("BlendSpaces", BlendSpaces);
    v("ClipsData", ClipsData);
    v("Composites", Composites);
    v("BlendClips", BlendClips);
    v("BlendSpaceNames", BlendSpaceNames);
    v("EventNames", EventNames);
    v("TagNames", TagNames);
    v("FavourTagNames", FavourTagNames);
    v("UserTagNames", UserTagNames);
    v("IdleTraits", IdleTraits);
    v("LeftFootSteps", LeftFootSteps);
    v("RightFootSteps", RightFootSteps);
    v("CurveNames", CurveNames);
    v("poseMask", poseMask);
    v("PoseUtilisationLevel", PoseUtilisationLevel);
    v("GetBonesByName", GetBonesByName);
  }

 private:
  void ResetNativeState();
  template <class Fn> void ForEachCurveRecord(Fn&& fn);

  std::vector<std::pair<ETags, std::shared_ptr<ZuvNativeAnimData>>> m_nativeAnimData;
  int m_refCount = 0;
  bool m_isInitialized = false;
  int m_generation = 0;
  mutable bool m_reportedMaskMismatch = false;
};

// Makes sure the database's asset types (ZuvAnimData, PoseMask, CalibrationModule) are registered in
// a program that loads them only by type name (tools); libraries link only what is referenced.
void RegisterDatabaseAssetTypes();

}  // namespace Zuv
