/*
 * Defines the sample assets and records that tests save, load and inspect. Each type lists its
 * persistent members once in a Fields template, which hands every name and member reference to
 * whatever visitor is passed in, so one list can serve different operations. Members left out of
 * Fields, such as the counters, stay outside that traffic. SampleDatabase ties the types together:
 * it holds poses by value, tracks through base pointers and clips through asset references.
 */
#pragma once
// Asset and record types that exercise every supported field kind; shared by the asset tests, the
// zuv tool tests and the asset-loader fuzz target (which compiles sample_assets.cpp itself).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/asset.h"
#include "engine/assets/fields.h"

namespace sample {

enum class EFootstepPace : int32_t { Walk = 0, Run = 1, Sprint = 2 };

struct PoseRecord {
  float m_time = 0.f;  // seconds
  int32_t m_clipId = -1;
  EFootstepPace m_pace = EFootstepPace::Walk;
  std::vector<glm::vec3> m_jointPositions;
  std::vector<float> m_costs;
  std::vector<std::vector<float>> m_curves;
  // Takes the members by non-const reference, so the same list works for a visitor that reads them
  // and for one that fills them in.
  template <class V> void Fields(V& v) {
    v("m_time", m_time);
    v("m_clipId", m_clipId);
    v("m_pace", m_pace);
    v("m_jointPositions", m_jointPositions);
    v("m_costs", m_costs);
    v("m_curves", m_curves);
  }
};

struct TagTrackBase {
  // Tracks are owned and deleted through TagTrackBase pointers, which needs a virtual destructor.
  // It also makes the type polymorphic, so the real type can be found at run time.
  virtual ~TagTrackBase() = default;
  std::string m_name;
  std::vector<glm::vec2> m_ranges;  // (start, end) seconds
  // A member template cannot be virtual, so calling this through a base pointer visits just the
  // base fields. Derived tracks depend on their registration to be handled as their own type.
  template <class V> void Fields(V& v) {
    v("m_name", m_name);
    v("m_ranges", m_ranges);
  }
};

struct FloatTagTrack : TagTrackBase {
  std::vector<float> m_values;
  float m_defaultValue = 1.f;
  template <class V> void Fields(V& v) {
    // Without this call the inherited name and ranges would drop out, since the derived Fields
    // hides the base one.
    TagTrackBase::Fields(v);
    v("m_values", m_values);
    v("m_defaultValue", m_defaultValue);
  }
};

struct FootStepTagTrack : TagTrackBase {
  std::vector<EFootstepPace> m_paces;
  template <class V> void Fields(V& v) {
    TagTrackBase::Fields(v);
    v("m_paces", m_paces);
  }
};

class SampleClip : public engine::Asset {
  ENGINE_ASSET_TYPE(SampleClip, "SampleClip")
  float m_length = 1.f;  // seconds
  bool m_loop = false;
  template <class V> void Fields(V& v) {
    v("m_length", m_length);
    v("m_loop", m_loop);
  }

  // Lifecycle notifications, counted for the store tests.
  int enableCount = 0, disableCount = 0, destroyCount = 0;
  // The three counters are absent from Fields, so a freshly loaded clip counts from zero.
  void OnEnable() override { ++enableCount; }
  void OnDisable() override { ++disableCount; }
  void OnDestroy() override { ++destroyCount; }
};

// Every field kind once.
class SampleDatabase : public engine::Asset {
  ENGINE_ASSET_TYPE(SampleDatabase, "SampleDatabase")
  bool m_enabledFlag = true;
  int8_t m_int8 = -8;
  uint8_t m_uint8 = 8;
  int16_t m_int16 = -16;
  uint16_t m_uint16 = 16;
  int32_t m_startPoseId = 0;
  uint32_t m_flags = 0;
  int64_t m_int64 = -64;
  uint64_t m_uint64 = 64;
  float m_poseInterval = 0.1f;
  double m_precise = 0.25;
  EFootstepPace m_pace = EFootstepPace::Run;
  std::string m_label = "default";
  glm::vec2 m_vec2{0.f};
  glm::vec3 m_vec3{0.f};
  glm::vec4 m_vec4{0.f};
  // glm's constructor takes w first, so this is the identity rotation.
  glm::quat m_rotation{1.f, 0.f, 0.f, 0.f};
  glm::mat4 m_matrix{1.f};
  std::array<float, 4> m_weights{1.f, 1.f, 1.f, 1.f};
  std::array<std::string, 2> m_pair{"a", "b"};
  std::vector<float> m_predictionTimes;
  std::vector<int32_t> m_ids;
  // std::vector<bool> packs its elements into bits and hands out proxies, so a visitor cannot bind
  // a bool& to an element as it can with the other vectors.
  std::vector<bool> m_mask;
  std::vector<std::string> m_tagNames;
  std::vector<glm::quat> m_rotations;
  std::vector<PoseRecord> m_poses;
  // Entries may be null or of a derived type; MakeSampleDatabase stores both.
  std::vector<std::unique_ptr<TagTrackBase>> m_tracks;
  std::vector<std::shared_ptr<TagTrackBase>> m_sharedTracks;
  std::unique_ptr<TagTrackBase> m_primaryTrack;
  engine::AssetRef<SampleClip> m_mainClip;
  std::vector<engine::AssetRef<SampleClip>> m_clips;

  // Not declared: run-time state that files and clones never carry.
  int runtimeCounter = 0;

  // A new persistent member has to be added here as well as declared above, or visitors will not
  // see it.
  template <class V> void Fields(V& v) {
    v("m_enabledFlag", m_enabledFlag);
    v("m_int8", m_int8);
    v("m_uint8", m_uint8);
    v("m_int16", m_int16);
    v("m_uint16", m_uint16);
    v("m_startPoseId", m_startPoseId);
    v("m_flags", m_flags);
    v("m_int64", m_int64);
    v("m_uint64", m_uint64);
    v("m_poseInterval", m_poseInterval);
    v("m_precise", m_precise);
    v("m_pace", m_pace);
    v("m_label", m_label);
    v("m_vec2", m_vec2);
    v("m_vec3", m_vec3);
    v("m_vec4", m_vec4);
    v("m_rotation", m_rotation);
    v("m_matrix", m_matrix);
    v("m_weights", m_weights);
    v("m_pair", m_pair);
    v("m_predictionTimes", m_predictionTimes);
    v("m_ids", m_ids);
    v("m_mask", m_mask);
    v("m_tagNames", m_tagNames);
    v("m_rotations", m_rotations);
    v("m_poses", m_poses);
    v("m_tracks", m_tracks);
    v("m_sharedTracks", m_sharedTracks);
    v("m_primaryTrack", m_primaryTrack);
    v("m_mainClip", m_mainClip);
    v("m_clips", m_clips);
  }

  void InspectDetails(engine::AssetSummary& summary) const;
};

// A database with a little of everything, deterministic.
std::unique_ptr<SampleDatabase> MakeSampleDatabase(int poseCount = 3);

}  // namespace sample
