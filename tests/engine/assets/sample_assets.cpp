/*
 * Registers the sample assets and track records with the engine and builds a filled database for
 * tests to use. Registration ties each C++ type to a text name, and for records also to the base
 * type through which pointers own them. MakeSampleDatabase then fills the declared fields, apart
 * from the asset references, with fixed values, many of them at the edge of their type's range.
 */
#include "tests/engine/assets/sample_assets.h"

#include "engine/assets/asset_registration.h"

ENGINE_REGISTER_ASSET(sample::SampleClip);
ENGINE_REGISTER_ASSET(sample::SampleDatabase);
// The base is registered as a record of its own family too, because m_tracks may hold a plain
// TagTrackBase.
ENGINE_REGISTER_RECORD(sample::TagTrackBase, sample::TagTrackBase, "TagTrackBase");
ENGINE_REGISTER_RECORD(sample::FloatTagTrack, sample::TagTrackBase, "FloatTagTrack");
ENGINE_REGISTER_RECORD(sample::FootStepTagTrack, sample::TagTrackBase, "FootStepTagTrack");

namespace sample {

void SampleDatabase::InspectDetails(engine::AssetSummary& summary) const {
  summary.AddDetail("poses", std::to_string(m_poses.size()), "poses",
                    engine::SummaryValue::MakeInteger(static_cast<int64_t>(m_poses.size())));
}

std::unique_ptr<SampleDatabase> MakeSampleDatabase(int poseCount) {
  auto db = std::make_unique<SampleDatabase>();
  db->SetName("sample database");
  db->m_enabledFlag = false;
  db->m_int8 = -128;
  db->m_uint8 = 255;
  db->m_int16 = -32768;
  db->m_uint16 = 65535;
  db->m_startPoseId = 7;
  db->m_flags = 0x80000001u;
  db->m_int64 = INT64_MIN;
  db->m_uint64 = UINT64_MAX;
  db->m_poseInterval = 0.1f;
  db->m_precise = 1.0 / 3.0;
  db->m_pace = EFootstepPace::Sprint;
  // Quotes need escaping in JSON, and the last two bytes are one UTF-8 character.
  db->m_label = "walk \"set\" \xC3\xA9";
  db->m_vec2 = {1.5f, -2.f};
  db->m_vec3 = {0.1f, 0.2f, 0.3f};
  db->m_vec4 = {1.f, 2.f, 3.f, 4.f};
  db->m_rotation = glm::quat(0.5f, 0.5f, -0.5f, 0.5f);  // (w, x, y, z)
  db->m_matrix = glm::mat4(1.f);
  db->m_matrix[3] = glm::vec4(1.f, 2.f, 3.f, 1.f);
  // Element [0][1] is column 0, row 1 in glm. It makes the matrix asymmetric, so a swap of rows
  // and columns shows.
  db->m_matrix[0][1] = 0.25f;
  db->m_weights = {0.5f, 0.25f, 2.f, 3.f};
  db->m_pair = {"left", "right"};
  db->m_predictionTimes = {0.2f, 0.4f, 0.7f, 1.f};
  db->m_ids = {-1, 0, 2147483647};
  db->m_mask = {true, false, true};
  db->m_tagNames = {"Walk", "", "Run"};
  db->m_rotations = {glm::quat(1.f, 0.f, 0.f, 0.f), glm::quat(0.f, 1.f, 0.f, 0.f)};
  // Pose 2, for example, gets time 0.2, clip id 0 and pace Sprint. A count of zero leaves m_poses
  // empty.
  for (int p = 0; p < poseCount; ++p) {
    PoseRecord pose;
    pose.m_time = 0.1f * static_cast<float>(p);
    pose.m_clipId = p % 2;
    pose.m_pace = static_cast<EFootstepPace>(p % 3);
    pose.m_jointPositions = {{0.f, 1.f * static_cast<float>(p), 0.f}, {0.5f, 0.25f, -0.125f}};
    pose.m_costs = {1.f, 2.f, 3.f};
    pose.m_curves = {{}, {0.5f}, {1.f, 2.f}};
    db->m_poses.push_back(std::move(pose));
  }
  auto floatTrack = std::make_unique<FloatTagTrack>();
  floatTrack->m_name = "Pose Favour";
  floatTrack->m_ranges = {{0.f, 0.5f}, {1.f, 1.25f}};
  floatTrack->m_values = {0.5f, 2.f};
  floatTrack->m_defaultValue = 1.f;
  auto stepTrack = std::make_unique<FootStepTagTrack>();
  stepTrack->m_name = "Left Footsteps";
  stepTrack->m_ranges = {{0.1f, 0.2f}};
  stepTrack->m_paces = {EFootstepPace::Run};
  auto baseTrack = std::make_unique<TagTrackBase>();
  baseTrack->m_name = "Disable Matching";
  db->m_tracks.push_back(std::move(floatTrack));
  // A null entry between real tracks: its position in the list has to be kept.
  db->m_tracks.push_back(nullptr);
  db->m_tracks.push_back(std::move(stepTrack));
  db->m_tracks.push_back(std::move(baseTrack));
  auto shared = std::make_shared<FloatTagTrack>();
  shared->m_name = "shared";
  shared->m_values = {3.f};
  db->m_sharedTracks.push_back(shared);
  auto primary = std::make_unique<FootStepTagTrack>();
  primary->m_name = "primary";
  db->m_primaryTrack = std::move(primary);
  return db;
}

}  // namespace sample
