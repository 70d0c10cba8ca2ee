// What `zuv inspect` shows of a blend space beyond its fields: clips with their positions, the weights
// at the origin, scatter settings with the grid they give, tracks and the sizes of the sampled data.

#include <cmath>
#include <string>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/inspect_text.h"
#include "database/records/blend_space_weights.h"
#include "engine/assets/asset_summary.h"

namespace Zuv {

namespace {

using ZuvEditor::InspectText::Number;
using ZuvEditor::InspectText::Numbers;
using ZuvEditor::InspectText::Ranges;

std::string Vec(const glm::vec2& a_value) { return "(" + Number(a_value.x) + ", " + Number(a_value.y) + ")"; }

// The grid size the scatter settings give, without computing (or warning about) it.
size_t AxisCount(bool a_spread, float a_spacing) {
  // The same tests as AxisValues in zuv_blend_space.cpp, where a refused or unspread axis still
  // yields the one value 0, hence a count of 1 and not 0.
  if (!a_spread || !(a_spacing > 0.0f) || !std::isfinite(a_spacing)) return 1;
  // Must follow the formula of AxisValues, or the reported size drifts from the real grid. Spacing
  // 0.4 gives ceil(2.5) = 3, so 2 * 3 + 1 = 7.
  return 2 * static_cast<size_t>(std::ceil(1.0f / a_spacing)) + 1;
}

}  // namespace

// Changes nothing and does not validate first, so it shows the lists as they stand, even when
// their lengths differ.
void ZuvBlendSpace::InspectDetails(engine::AssetSummary& summary) const {
  summary.AddDetail("kind", "BlendSpace");
  summary.AddDetail("name", "'" + m_blendSpaceName + "'");
  // Clips are named by asset id and not through Get(), so one that is not bound still shows which
  // asset it refers to.
  for (size_t i = 0; i < m_clips.size(); ++i)
    summary.AddDetail("clip " + std::to_string(i),
                      std::string(m_clips[i].GetId() ? engine::AssetIdToString(m_clips[i].GetId()) : "none") + " at " +
                          (i < m_positions.size() ? Vec(m_positions[i]) : std::string("no position")));
  if (m_clips.size() != m_positions.size())
    summary.AddDetail("positions", std::to_string(m_positions.size()) + " for " + std::to_string(m_clips.size()) +
                                       " clips (the longer list is trimmed on load)");
  std::vector<float> weights;
  // Works from the positions alone, so a surplus clip has no weight here.
  Zuv::CalculateBlendSpaceWeightings(m_positions, glm::vec2(0.0f), weights);
  std::vector<engine::SummaryValue> weightValues;
  for (float w : weights) weightValues.push_back(engine::SummaryValue::MakeFloat(w));
  // The text is for reading; the list under the key carries the same weights as separate values.
  summary.AddDetail("weights at (0, 0)", weights.empty() ? std::string("none") : Numbers(weights), "weights_at_origin",
                    engine::SummaryValue::MakeList(std::move(weightValues)));
  summary.AddDetail("magnitude", Vec(m_magnitude));
  summary.AddDetail("smoothing", Vec(m_smoothing));
  summary.AddDetail("normalise time", m_normalizeTime ? "true" : "false");
  const bool x = m_scatterSpace == EBlendSpaceType::Scatter || m_scatterSpace == EBlendSpaceType::ScatterX;
  const bool y = m_scatterSpace == EBlendSpaceType::Scatter || m_scatterSpace == EBlendSpaceType::ScatterY;
  // The product of both axes: spacing (0.5, 1) gives 5 * 3 = 15 for Scatter, but 5 * 1 = 5 for
  // ScatterX. It comes from the current settings, so it can differ from the size of
  // m_scatterPositions, which holds the last computed grid.
  const size_t grid = AxisCount(x, m_scatterSpacing.x) * AxisCount(y, m_scatterSpacing.y);
  summary.AddDetail("scatter",
                    std::string(ZuvEditor::BlendSpaceTypeName(m_scatterSpace)) + ", spacing " + Vec(m_scatterSpacing) +
                        ", " + std::to_string(grid) + " positions",
                    "scatter_positions", engine::SummaryValue::MakeUnsigned(grid));
  // Each index gets a line, with "none" for a track that does not exist, so the numbering matches
  // GenericTrack.
  for (int i = 0; i < ZuvEditor::kGenericTrackCount; ++i) {
    const TagTrackBase* track = GenericTrack(i);
    summary.AddDetail("generic track " + std::to_string(i),
                      track ? "'" + track->Name() + "', ranges " + Ranges(track->TagPositions()) : std::string("none"));
  }
  // Counts the rows of the position table only.
  summary.AddDetail("root table rows", std::to_string(m_rootPosLookupTable.size()));
  summary.AddDetail("poses", std::to_string(PoseList.size()));
}

}  // namespace Zuv
