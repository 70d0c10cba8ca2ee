/*
 * Turns a recorded DemoSummary into two files: a CSV table with one row per frame and an SVG
 * picture of the run seen from above. Both are composed in memory, then handed to WriteFile, which
 * does the disk access and fills the error text. The plot takes its scale from a pass over the
 * frame log before drawing, and View turns world positions into page coordinates. SVG paints in
 * document order, so the order of the blocks decides what covers what.
 */
#include "samples/demo/demo_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "samples/demo/demo_stick.h"

namespace ZuvSamples {

namespace {

// Replaces the file at path. error is written on failure only, so an earlier message in it
// survives a success.
bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open '" + path + "' for writing";
    return false;
  }
  out << text;
  // Closing flushes the buffer, so a full disk may show up only here; testing the stream before it
  // could miss that.
  out.close();
  if (!out) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

std::string Number(double value, int decimals = 4) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Page coordinates of a world point seen from above.
struct View {
  // The page's y grows downwards, so Y measures down from maxZ and a larger z ends up higher. With
  // minX = -1, maxZ = 5 and a scale of 10, the point x = 2, z = 3 lands at 40 + 30 = 70 and 40 +
  // 20 = 60.
  double minX = 0.0, maxZ = 0.0, scale = 1.0, margin = 40.0;
  double X(const glm::vec3& p) const { return margin + (p.x - minX) * scale; }
  double Y(const glm::vec3& p) const { return margin + (maxZ - p.z) * scale; }
};

}  // namespace

bool WriteDemoTrace(const std::string& path, const DemoSummary& summary, std::string& error) {
  std::ostringstream csv;
  csv << "time,x,y,z,facing,goal_read";
  for (size_t i = 0; i < summary.predictionTimes.size(); ++i) {
    const std::string t = Number(summary.predictionTimes[i], 3);
    csv << ",goal_x@" << t << ",goal_y@" << t << ",goal_z@" << t << ",goal_facing@" << t;
  }
  csv << ",searched,transition,chosen_pose,pose_cost,trajectory_cost\n";
  for (const DemoFrame& frame : summary.frameLog) {
    csv << Number(frame.time) << ',' << Number(frame.position.x) << ',' << Number(frame.position.y) << ','
        << Number(frame.position.z) << ',' << Number(frame.facing, 2) << ',' << (frame.goalRead ? 1 : 0);
    for (size_t i = 0; i < summary.predictionTimes.size(); ++i) {
      if (i < frame.goal.size()) {
        csv << ',' << Number(frame.goal[i].x) << ',' << Number(frame.goal[i].y) << ',' << Number(frame.goal[i].z) << ','
            << Number(frame.goalFacings[i], 2);
      } else {
        // Four empty cells for a goal point the frame lacks, so the columns after it stay in line.
        csv << ",,,,";
      }
    }
    csv << ',' << (frame.searched ? 1 : 0) << ',' << (frame.transition ? 1 : 0) << ',' << frame.chosenPose << ','
        << Number(frame.poseCost, 5) << ',' << Number(frame.trajectoryCost, 5) << '\n';
  }
  return WriteFile(path, csv.str(), error);
}

std::string DemoPlotSvg(const DemoSummary& summary) {
  // Bounds over the path and every goal point, squared up so that metres read alike both ways.
  double minX = std::numeric_limits<double>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
  auto include = [&](const glm::vec3& p) {
    minX = std::min(minX, double(p.x));
    maxX = std::max(maxX, double(p.x));
    minZ = std::min(minZ, double(p.z));
    maxZ = std::max(maxZ, double(p.z));
  };
  for (const DemoFrame& frame : summary.frameLog) {
    include(frame.position);
    for (const glm::vec3& p : frame.goal) include(p);
  }
  // With no points the bounds would still be at their inverted start values; zeros give a plot 1 m
  // square after the padding.
  if (summary.frameLog.empty()) minX = maxX = minZ = maxZ = 0.0;
  // Half a metre on each side also keeps the range at 1 m or more, so a hero who stood still
  // doesn't cause a division by zero in the scale.
  minX -= 0.5;
  maxX += 0.5;
  minZ -= 0.5;
  maxZ += 0.5;
  const double plotSize = 560.0;
  View view;
  view.minX = minX;
  view.maxZ = maxZ;
  // One scale for both axes: a range of 14 m by 7 m gives 560 / 14 = 40 units per metre and a
  // drawing of 560 by 280.
  view.scale = plotSize / std::max(maxX - minX, maxZ - minZ);
  // Wide enough for the legend line.
  const double width = std::max(view.margin * 2.0 + (maxX - minX) * view.scale, 640.0);
  const double height = view.margin * 2.0 + (maxZ - minZ) * view.scale + 70.0;

  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Number(width, 0) << "\" height=\"" << Number(height, 0)
      << "\" viewBox=\"0 0 " << Number(width, 0) << ' ' << Number(height, 0)
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  // One-metre grid.
  svg << "<g stroke=\"#e6e6e6\" stroke-width=\"1\">\n";
  for (double x = std::ceil(minX); x <= maxX; x += 1.0) {
    const glm::vec3 a(float(x), 0.0f, float(minZ)), b(float(x), 0.0f, float(maxZ));
    svg << "<line x1=\"" << Number(view.X(a), 1) << "\" y1=\"" << Number(view.Y(a), 1) << "\" x2=\""
        << Number(view.X(b), 1) << "\" y2=\"" << Number(view.Y(b), 1) << "\"/>\n";
  }
  for (double z = std::ceil(minZ); z <= maxZ; z += 1.0) {
    const glm::vec3 a(float(minX), 0.0f, float(z)), b(float(maxX), 0.0f, float(z));
    svg << "<line x1=\"" << Number(view.X(a), 1) << "\" y1=\"" << Number(view.Y(a), 1) << "\" x2=\""
        << Number(view.X(b), 1) << "\" y2=\"" << Number(view.Y(b), 1) << "\"/>\n";
  }
  svg << "</g>\n";

  // Goal trajectories at the searches (every sixth, so that the path stays readable): from where
  // the hero stood through the goal's future points; past points drawn lighter.
  svg << "<g fill=\"none\" stroke=\"#3b7dd8\" stroke-width=\"1\" stroke-opacity=\"0.55\">\n";
  int searchIndex = 0;
  for (const DemoFrame& frame : summary.frameLog) {
    if (!frame.searched || !frame.goalRead) continue;
    // The count goes up only for searches that read a goal, so numbers 0, 6, 12 and so on are
    // drawn.
    if (searchIndex++ % 6 != 0) continue;
    svg << "<polyline points=\"" << Number(view.X(frame.position), 1) << ',' << Number(view.Y(frame.position), 1);
    for (size_t i = 0; i < frame.goal.size() && i < summary.predictionTimes.size(); ++i) {
      // The line starts at the hero's own position; points at time zero or earlier are left out.
      if (summary.predictionTimes[i] <= 0.0f) continue;
      svg << ' ' << Number(view.X(frame.goal[i]), 1) << ',' << Number(view.Y(frame.goal[i]), 1);
    }
    svg << "\"/>\n";
  }
  svg << "</g>\n";

  // The path walked.
  svg << "<polyline fill=\"none\" stroke=\"#222222\" stroke-width=\"2\" points=\"";
  for (size_t i = 0; i < summary.frameLog.size(); ++i) {
    if (i > 0) svg << ' ';
    svg << Number(view.X(summary.frameLog[i].position), 1) << ',' << Number(view.Y(summary.frameLog[i].position), 1);
  }
  svg << "\"/>\n";

  // Transitions.
  svg << "<g fill=\"#e04a2f\" stroke=\"none\">\n";
  for (const DemoFrame& frame : summary.frameLog)
    if (frame.transition)
      svg << "<circle cx=\"" << Number(view.X(frame.position), 1) << "\" cy=\"" << Number(view.Y(frame.position), 1)
          << "\" r=\"3\"/>\n";
  svg << "</g>\n";

  // Stick phases, labelled where each begins.
  // Phases that begin close together (the turns on the spot) are stacked down the page.
  svg << "<g fill=\"#555555\">\n";
  // Goes up once per label drawn, setting each 15 units lower relative to its marker: the first
  // sits 7 above, the third 23 below.
  int label = 0;
  for (const DemoStickPhase& phase : DemoStickPhases()) {
    // The first frame at or after the phase's start, given that the log is in time order. A phase
    // the run did not reach gets no label.
    const auto at = std::find_if(summary.frameLog.begin(), summary.frameLog.end(),
                                 [&](const DemoFrame& f) { return f.time >= phase.start; });
    if (at == summary.frameLog.end()) continue;
    svg << "<circle cx=\"" << Number(view.X(at->position), 1) << "\" cy=\"" << Number(view.Y(at->position), 1)
        << "\" r=\"4\" fill=\"none\" stroke=\"#555555\"/>\n";
    svg << "<text x=\"" << Number(view.X(at->position) + 7, 1) << "\" y=\""
        << Number(view.Y(at->position) - 7 + 15 * label++, 1) << "\">" << phase.name << " (" << Number(phase.start, 1)
        << " s)</text>\n";
  }
  svg << "</g>\n";

  // Legend and figures.
  const double legendY = height - 55.0;
  svg << "<g>\n";
  svg << "<line x1=\"40\" y1=\"" << Number(legendY, 0) << "\" x2=\"70\" y2=\"" << Number(legendY, 0)
      << "\" stroke=\"#222222\" stroke-width=\"2\"/><text x=\"76\" y=\"" << Number(legendY + 4, 0)
      << "\">path walked</text>\n";
  svg << "<line x1=\"180\" y1=\"" << Number(legendY, 0) << "\" x2=\"210\" y2=\"" << Number(legendY, 0)
      << "\" stroke=\"#3b7dd8\" stroke-width=\"1\"/><text x=\"216\" y=\"" << Number(legendY + 4, 0)
      << "\">goal trajectory at a search</text>\n";
  svg << "<circle cx=\"400\" cy=\"" << Number(legendY, 0) << "\" r=\"3\" fill=\"#e04a2f\"/><text x=\"408\" y=\""
      << Number(legendY + 4, 0) << "\">pose transition</text>\n";
  svg << "<text x=\"40\" y=\"" << Number(legendY + 24, 0) << "\">top view, 1 m grid; " << summary.frames << " frames; "
      << Number(summary.lookAhead, 1) << " s following error mean " << Number(summary.followErrorMean, 3) << " m, max "
      << Number(summary.followErrorMax, 3) << " m; facing error mean " << Number(summary.facingErrorMean, 1)
      << " deg</text>\n";
  svg << "</g>\n</svg>\n";
  return svg.str();
}

bool WriteDemoPlot(const std::string& path, const DemoSummary& summary, std::string& error) {
  return WriteFile(path, DemoPlotSvg(summary), error);
}

}  // namespace ZuvSamples
