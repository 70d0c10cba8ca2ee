#pragma once
// The demo's trace and plot, from a run made with DemoOptions::keepFrames.
//   trace: CSV, one row per frame: time, hero position and facing, the goal's points (world x, y, z
//          and facing per prediction time), whether a search ran and the pose changed, the chosen
//          pose with its pose and trajectory costs.
//   plot:  SVG top view (x to the right, z up the page): the path walked, the goal trajectories of
//          the searches, the transitions marked, the stick phases labelled.

#include <string>

#include "samples/demo/demo_scene.h"

namespace ZuvSamples {

// False (with the reason in `error`) when the file cannot be written.
bool WriteDemoTrace(const std::string& path, const DemoSummary& summary, std::string& error);
bool WriteDemoPlot(const std::string& path, const DemoSummary& summary, std::string& error);

// The SVG document itself.
std::string DemoPlotSvg(const DemoSummary& summary);

}  // namespace ZuvSamples
