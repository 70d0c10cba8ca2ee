/*
 * Writes the configuration module's joints, trajectory times and bone lookup flag as text details
 * of an asset summary.
 */
#include "authoring/modules/motion_match_config_module.h"

#include <string>

#include "authoring/inspect_text.h"
#include "engine/assets/asset_summary.h"

namespace ZuvEditor {

void MotionMatchConfigModule::InspectDetails(engine::AssetSummary& summary) const {
  std::string joints;
  // Joint A with id 0 and joint B with id 5 read "A (0), B (5)".
  for (const PoseJoint& joint : m_poseJoints)
    joints += (joints.empty() ? "" : ", ") + joint.BoneName + " (" + std::to_string(joint.BoneId) + ")";
  summary.AddDetail("matched joints", joints.empty() ? "none" : joints);
  std::string times;
  for (float t : m_trajectoryTimes) times += (times.empty() ? "" : ", ") + InspectText::Number(t);
  // The unit is added once, after the last time.
  summary.AddDetail("trajectory times", times.empty() ? "none" : times + " s");
  summary.AddDetail("bones by name", m_getBonesByName ? "true" : "false");
}

}  // namespace ZuvEditor
