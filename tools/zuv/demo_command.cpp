// zuv demo [--frames N] [--trace FILE.csv] [--plot FILE.svg] [--capture DIR [--every N]] [--audio FILE]:
// runs the demo scene headless for N frames at 1/60 s (default: the whole stick script, 3180 frames)
// and prints a summary of what happened (see samples/demo/demo_scene.h for the scene); --trace writes
// one CSV row per frame, --plot the top view of the run as SVG, --capture renders every Nth frame
// (default 10) off-screen to DIR/frame_NNNNNN.png, --audio writes the mixed sound of the run to a WAV
// file. The foot figures compare the run with a second one of the same scene without foot IK.
// --data FILE [--model AVATAR] puts a pre-processed database (and the avatar its clips animate) in
// place of the built-in one, which the pre-processor produces from the synthetic clips at start-up.
// --runtime-build has a RuntimeZuvConstructor assemble the hero from the built-in database's authored
// sources as the scene starts (pre-processing them then) instead.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "animator/zuv_animator.h"
#include "animator/zuv_animator_enums.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/avatar_asset.h"
#include "engine/app/application/game_view.h"
#include "engine/assets/asset_store.h"
#include "samples/demo/demo_navigation.h"
#include "samples/demo/demo_overlays.h"
#include "samples/demo/demo_report.h"
#include "samples/demo/demo_scene.h"
#include "samples/demo/demo_stick.h"
#include "samples/demo/demo_turn.h"
#include "samples/demo/demo_vault.h"
#include "tools/zuv/asset_folders.h"
#include "tools/zuv/command.h"
#include "tools/zuv/demo_stress.h"
#include "tools/zuv/scene_view.h"

namespace {

// Reads the command line into options, loads and checks a database and avatar when --data names
// one, then runs the same scene four times: the chosen transition method with and without foot IK,
// then the other method both ways. The first run supplies nearly all the figures and is the only
// one that captures frames, writes audio or keeps per-frame data; the other three exist for
// comparison. After that report come four separate demos (navigation, turning, overlays, vaults),
// and the trace and plot files are written last. The command returns 2 for a bad command line, 1
// when input, set-up or an output file fails, and 0 otherwise.
constexpr long kDefaultFrames = ZuvSamples::kDemoScriptFrames;

// Returns the exit code for a bad command line, so that a caller can print the usage and leave
// with a single return statement.
int Usage() {
  std::fprintf(stderr,
               "usage: zuv demo [--frames N] [--trace FILE.csv] [--plot FILE.svg] [--capture DIR [--every N]] "
               "[--audio FILE.wav] [--transition blend|inertialize] [--data FILE [--model AVATAR] [--assets DIR]...]\n"
               "       [--runtime-build]\n"
               "       zuv demo --stress ROWSxCOLS [--frames N] [--interval S]\n");
  return 2;
}

int RunDemo(const zuv_tool::Args& args) {
  // Must come before the option loop, which does not know --stress and would answer it with the
  // usage text. The stress run parses the whole argument list itself, with its own options and
  // limits.
  if (zuv_tool::WantsStressDemo(args)) return zuv_tool::RunStressDemo(args);
  long frames = kDefaultFrames;
  std::string tracePath, plotPath;
  std::string captureDir;
  std::string audioPath;
  long every = 10;
  Zuv::ETransitionMethod transition = Zuv::ETransitionMethod::Blend;
  std::filesystem::path dataPath, modelPath;
  std::vector<std::filesystem::path> assetDirs;
  bool runtimeBuild = false;
  // An option that takes a value consumes the next word through ++i, whatever that word looks
  // like: "--data --model x" takes "--model" as the data path and then stops at "x". When an
  // option is repeated the last one wins, except --assets, which collects its folders.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--runtime-build") {
      runtimeBuild = true;
      continue;
    }
    if (args[i] == "--data" && i + 1 < args.size()) {
      dataPath = args[++i];
      continue;
    }
    if (args[i] == "--model" && i + 1 < args.size()) {
      modelPath = args[++i];
      continue;
    }
    if (args[i] == "--assets" && i + 1 < args.size()) {
      assetDirs.emplace_back(args[++i]);
      continue;
    }
    if (args[i] == "--capture" && i + 1 < args.size()) {
      captureDir = args[++i];
      continue;
    }
    if (args[i] == "--every" && i + 1 < args.size()) {
      char* end = nullptr;
      every = std::strtol(args[++i].c_str(), &end, 10);
      // An empty value needs its own test, because strtol then leaves end on the terminating zero
      // just as it does after a good number. "12x" stops at the x and is refused, and an
      // overflowing number comes back as the largest or smallest long, which the range test
      // catches. The lower bound of 1 also keeps the frame hook's "frame % every" from dividing by
      // zero.
      if (args[i].empty() || *end != '\0' || every < 1 || every > 10'000'000) {
        std::fprintf(stderr, "zuv demo: --every needs a whole number from 1 to 10000000, got '%s'\n", args[i].c_str());
        return 2;
      }
      continue;
    }
    if (args[i] == "--frames" && i + 1 < args.size()) {
      const std::string& text = args[++i];
      char* end = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so a value left by an
      // earlier call would make a good number look bad.
      errno = 0;
      frames = std::strtol(text.c_str(), &end, 10);
      // Unlike --every, 0 is accepted here, so the scene can be asked for with no frames at all.
      if (text.empty() || *end != '\0' || errno != 0 || frames < 0 || frames > 10'000'000) {
        std::fprintf(stderr, "zuv demo: --frames needs a whole number from 0 to 10000000, got '%s'\n", text.c_str());
        return 2;
      }
    } else if (args[i] == "--trace" && i + 1 < args.size()) {
      tracePath = args[++i];
    } else if (args[i] == "--plot" && i + 1 < args.size()) {
      plotPath = args[++i];
    } else if (args[i] == "--transition" && i + 1 < args.size()) {
      const std::string& name = args[++i];
      if (name == "blend") {
        transition = Zuv::ETransitionMethod::Blend;
      } else if (name == "inertialize") {
        transition = Zuv::ETransitionMethod::Inertialization;
      } else {
        std::fprintf(stderr, "zuv demo: --transition needs blend or inertialize, got '%s'\n", name.c_str());
        return 2;
      }
    } else if (args[i] == "--audio" && i + 1 < args.size()) {
      audioPath = args[++i];
    } else {
      // Reached by unknown words and also by a known option that is the last word: its "i + 1 <
      // args.size()" test fails, and it falls through every branch to this one.
      return Usage();
    }
  }

  // A pre-processed database (with the clips and model of its folder, or the given folders) in place
  // of the built-in one.
  engine::AssetStore store;
  // Stays null unless --data is given. The runs and the report below take null to mean the
  // built-in database, just as a null avatar pointer stands for no --model.
  Zuv::ZuvAnimData* data = nullptr;
  engine::Avatar avatar;
  bool haveAvatar = false;
  // --model only makes sense beside --data, and --runtime-build works from the built-in sources,
  // so it excludes --data. Checking here stops a contradictory command line before anything is
  // loaded.
  if ((!modelPath.empty() && dataPath.empty()) || (runtimeBuild && !dataPath.empty())) return Usage();
  if (!dataPath.empty()) {
    // Without --assets the data file's own folder is used: "db/hero.json" gives "db". A bare
    // "hero.json" has no parent path, so the current folder stands in for it.
    if (assetDirs.empty()) assetDirs.push_back(dataPath.has_parent_path() ? dataPath.parent_path() : ".");
    // The model's folder is added even when --assets was given. A bare file name has no parent
    // path and adds nothing.
    if (!modelPath.empty() && modelPath.has_parent_path()) assetDirs.push_back(modelPath.parent_path());
    zuv_tool::LoadAssetFolders(store, assetDirs, {dataPath, modelPath});
    data = store.Load<Zuv::ZuvAnimData>(dataPath);
    if (!data) {
      std::fprintf(stderr, "zuv demo: %s is not a readable pose database\n", dataPath.string().c_str());
      return 1;
    }
    if (!modelPath.empty()) {
      auto* model = store.Load<engine::AvatarAsset>(modelPath);
      std::string error;
      // One message serves both failures. If the file does not load, GetAvatar is not called and
      // error stays empty, so the colon is left out; if GetAvatar refuses the model, any reason it
      // gave follows the colon.
      if (!model || !model->GetAvatar(avatar, &error)) {
        std::fprintf(stderr, "zuv demo: %s is not a valid avatar%s%s\n", modelPath.string().c_str(),
                     error.empty() ? "" : ": ", error.c_str());
        return 1;
      }
      haveAvatar = true;
    }
    // Has to follow the loading of the folders, the database and the model, and to precede the
    // checks below, which look at the clip references after this step.
    store.ResolveAll();
    std::string invalid;
    // Emptiness is tested separately, so a database that passes Validate is still refused when it
    // has no poses. The message tests for that first, so "it holds no poses" is printed even if
    // Validate also gave a reason.
    if (!data->Validate(&invalid) || data->Poses.empty()) {
      std::fprintf(stderr, "zuv demo: %s cannot be played: %s\n", dataPath.string().c_str(),
                   data->Poses.empty() ? "it holds no poses" : invalid.c_str());
      return 1;
    }
    // Each clip reference must lead to a loaded clip before the scene starts. The first that does
    // not ends the command, reported by index and id because there is no clip object to ask for a
    // name.
    for (size_t c = 0; c < data->Clips.size(); ++c)
      if (!data->Clips[c].Get()) {
        std::fprintf(stderr, "zuv demo: %s: clip %zu (%s) is not among the assets\n", dataPath.string().c_str(), c,
                     engine::AssetIdToString(data->Clips[c].GetId()).c_str());
        return 1;
      }
  }
  // Frame capture: a hidden window renders each chosen frame off-screen into a PNG.
  std::unique_ptr<engine::GameView> view;
  // Counts the PNG files that were saved, not the frames rendered. The hook increments it by
  // reference.
  long captured = 0;
  // Left unset without --capture and passed on in that state. It is declared out here, like the
  // view, because the run that uses it comes after the block that fills it in.
  ZuvSamples::DemoFrameHook hook;
  if (!captureDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(captureDir, error);
    view = engine::GameView::Create({.title = "zuv demo", .width = 960, .height = 540, .hidden = true});
    // Fails before the first run starts, so a machine without a display does not spend four runs
    // only to lose the capture.
    if (!view) {
      std::fprintf(stderr, "zuv demo: --capture needs a display (run it under xvfb-run when there is none)\n");
      return 1;
    }
    // The view, the counter, the folder and the interval are captured by reference, so they must
    // outlive the run; all are locals of the whole function. The dressed flag is the lambda's own
    // state, which is why the lambda is mutable.
    hook = [&, dressed = false](long frame, engine::World& world, const Zuv::ZuvAnimator& hero) mutable {
      // Done ahead of the frame test, so the world is dressed on the hook's first call even if
      // that frame is not captured, and not again on later calls.
      if (!dressed) zuv_tool::DressForRendering(world, hero.GetTransform());
      dressed = true;
      // Only multiples of the interval go on: with 10, frame 20 is rendered and frame 25 returns
      // here. The debug drawing comes after this test, so skipped frames add nothing to the
      // renderer.
      if (frame % every != 0) return;
      zuv_tool::DrawMeshColliders(view->GetRenderer().Debug(), world);
      zuv_tool::DrawAnimatorTrajectories(view->GetRenderer().Debug(), hero);
      view->Render(world, 1.0f / 60.0f);
      char name[32];
      // Pads to six digits, so frame 30 becomes frame_000030.png and names sort in frame order up
      // to 999999. The highest frame count allowed, 10000000, has eight digits, which still fits
      // the buffer.
      std::snprintf(name, sizeof name, "frame_%06ld.png", frame);
      if (view->SaveFrame(std::filesystem::path(captureDir) / name)) ++captured;
    };
  }
  // The run that the report describes. Per-frame records are kept only when a trace or plot will
  // read them from this summary at the end.
  const ZuvSamples::DemoSummary s =
      ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{.frames = frames,
                                                       .keepFrames = !tracePath.empty() || !plotPath.empty(),
                                                       .afterFrame = hook,
                                                       .audioPath = audioPath,
                                                       .data = data,
                                                       .avatar = haveAvatar ? &avatar : nullptr,
                                                       .transition = transition,
                                                       .runtimeBuild = runtimeBuild});
  // Differs from the first run only in foot IK as far as the simulation goes. Frames, data,
  // avatar, transition and build mode must stay the same in both, or the foot figures would
  // compare different walks. The hook and audio path are left out so that this run does not write
  // over the first one's files.
  const ZuvSamples::DemoSummary plain =
      ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{.frames = frames,
                                                       .footIK = false,
                                                       .data = data,
                                                       .avatar = haveAvatar ? &avatar : nullptr,
                                                       .transition = transition,
                                                       .runtimeBuild = runtimeBuild});
  // The same run under the other transition method, for the smoothness comparison.
  const bool inertial = transition == Zuv::ETransitionMethod::Inertialization;
  // Foot IK is not mentioned, so it keeps the same default as in the first run. An option added to
  // the first run that changes the motion has to be added to the other three as well.
  const ZuvSamples::DemoSummary other = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{
      .frames = frames,
      .data = data,
      .avatar = haveAvatar ? &avatar : nullptr,
      .transition = inertial ? Zuv::ETransitionMethod::Blend : Zuv::ETransitionMethod::Inertialization,
      .runtimeBuild = runtimeBuild});
  // Completes the set of four: the other method without foot IK, to be compared with the second
  // run.
  const ZuvSamples::DemoSummary otherPlain = ZuvSamples::RunDemoScene(ZuvSamples::DemoOptions{
      .frames = frames,
      .footIK = false,
      .data = data,
      .avatar = haveAvatar ? &avatar : nullptr,
      .transition = inertial ? Zuv::ETransitionMethod::Blend : Zuv::ETransitionMethod::Inertialization,
      .runtimeBuild = runtimeBuild});
  // Tested after the runs but before the report, so a hero that was not built gives an error and
  // not a page of figures about nothing.
  if (runtimeBuild && !s.heroBuiltAtRunTime) {
    std::fprintf(stderr, "zuv demo: the run-time constructor built no hero (see the log above)\n");
    return 1;
  }
  // Sorts the four runs by method rather than by which was asked for, so the smoothness lines can
  // print cross-fade first every time. With --transition inertialize, s is the inertialized run
  // and blendRun refers to other. These are references, so no summary is copied.
  const ZuvSamples::DemoSummary& blendRun = inertial ? other : s;
  const ZuvSamples::DemoSummary& inertialRun = inertial ? s : other;
  const ZuvSamples::DemoSummary& blendPlain = inertial ? otherPlain : plain;
  const ZuvSamples::DemoSummary& inertialPlain = inertial ? plain : otherPlain;
  std::printf("zuv demo: %ld frames at 1/60 s, transitions by %s\n", s.frames,
              inertial ? "inertialization" : "cross-fade");
  std::printf("frames: %lld\n", s.frameCount);
  std::printf("simulated time: %.3f s (fixed steps: %.3f s)\n", s.time, s.fixedTime);
  std::printf("objects: %d\n", s.objects);
  std::printf("components updated: %ld Update, %ld FixedUpdate calls (%ld components started)\n", s.updates,
              s.fixedUpdates, s.starts);
  std::printf("walker at (%.3f, %.3f, %.3f); prop at (%.3f, %.3f, %.3f)\n", s.walker.x, s.walker.y, s.walker.z,
              s.prop.x, s.prop.y, s.prop.z);
  std::printf("hero: %zu poses, %d pose searches, %ld transitions\n", s.heroPoses, s.searches, s.transitions);
  // The order of the tests hides nothing, since --data together with --runtime-build was refused
  // earlier.
  if (data)
    std::printf("hero database: %s\n", dataPath.string().c_str());
  else if (runtimeBuild)
    std::printf(
        "hero built at run time by RuntimeZuvConstructor, its database pre-processed from the authored synthetic "
        "sources at start-up in %.3f s\n",
        s.heroDatabaseSeconds);
  else
    std::printf("hero database: built in, pre-processed from the synthetic clips at start-up in %.3f s\n",
                s.heroDatabaseSeconds);
  // Seconds are scaled to microseconds: 0.000025 s prints as 25.0 us.
  std::printf("hero search time: average %.1f us, maximum %.1f us\n", s.averageSearchSeconds * 1e6,
              s.maxSearchSeconds * 1e6);
  std::printf("hero travelled %.3f m, now at (%.3f, %.3f, %.3f), playing %s\n", s.travelled, s.heroAt.x, s.heroAt.y,
              s.heroAt.z, s.playing.c_str());
  std::printf(
      "hero trajectory following (%.1f s ahead, %ld frames): mean %.3f m, maximum %.3f m; facing error "
      "mean %.1f deg\n",
      s.lookAhead, s.followSamples, s.followErrorMean, s.followErrorMax, s.facingErrorMean);
  std::printf("hero states: Matching %.2f s, Idle %.2f s, Event %.2f s; %d idle starts, %d idle variations\n",
              s.matchingSeconds, s.idleSeconds, s.eventSeconds, s.idleStarts, s.idleVariations);
  // With no favour tags set the divisor is 0, and the guard gives 0 % instead of a NaN. Otherwise
  // 1.5 s favoured out of 2.0 s gives 75 %.
  const double share = s.favourSeconds > 0.0 ? 100.0 * s.favouredSeconds / s.favourSeconds : 0.0;
  std::printf("hero favour tags set %.2f s: chosen pose favoured %.0f%% of that time (%d of %d search winners)\n",
              s.favourSeconds, share, s.favouredWinners, s.favourSearches);
  std::printf(
      "hero body: grounded %.1f %% of frames (%s at the end), %ld frames blocked by the wall, closest to "
      "the wall %.3f m, height %.3f to %.3f m\n",
      s.groundedFraction * 100.0, s.groundedAtEnd ? "grounded" : "airborne", s.wallBlockedFrames, s.wallClearanceMin,
      s.lowestY, s.highestY);
  std::printf("hero angular warp: mean %.2f deg/s\n", s.angularWarpMean);
  // Takes its figures from the two runs with foot IK, one per method, and the next line does the
  // same for the two without. A difference between the two lines therefore comes from foot IK and
  // not from the transitions.
  std::printf(
      "hero smoothness (largest joint acceleration per frame, character space): cross-fade 99th percentile %.1f "
      "m/s^2, at transitions %.1f m/s^2, %ld transitions, %.3f ms a frame; inertialization %.1f m/s^2, %.1f "
      "m/s^2, %ld transitions, %.3f ms a frame\n",
      blendRun.jointAccelerationP99, blendRun.transitionAccelerationMax, blendRun.transitions,
      blendRun.tickSecondsMean * 1e3, inertialRun.jointAccelerationP99, inertialRun.transitionAccelerationMax,
      inertialRun.transitions, inertialRun.tickSecondsMean * 1e3);
  std::printf(
      "hero smoothness without foot IK (the animation alone): cross-fade 99th percentile %.1f m/s^2, at transitions "
      "%.1f m/s^2; inertialization %.1f m/s^2, %.1f m/s^2\n",
      blendPlain.jointAccelerationP99, blendPlain.transitionAccelerationMax, inertialPlain.jointAccelerationP99,
      inertialPlain.transitionAccelerationMax);
  // A layer id of 0 or less counts as no layer, and the line is then left out.
  if (s.layerId > 0)
    std::printf("hero layer %d: \"%s\" over the upper body, weight above 0 for %.2f s (peak %.2f), %s\n", s.layerId,
                s.layerClip.c_str(), s.layerSeconds, s.layerPeakWeight, s.layerRemoved ? "removed" : "still playing");
  std::printf("hero foot skate (planted feet): %.1f cm/s with foot IK, %.1f cm/s without\n", s.footSkate,
              plain.footSkate);
  std::printf("hero foot penetration below the surface: max %.2f cm with foot IK, %.2f cm without\n",
              s.footPenetrationMax, plain.footPenetrationMax);
  std::printf("hero planted feet on the ramp and steps: max gap %.2f cm over %ld settled samples\n",
              s.plantedGapMaxOnSteps, s.plantedSamplesOnSteps);
  int footsteps = 0;
  std::string byTag;
  // Adds up the total and builds the list in one pass. Counts of 4 for "grass" and 7 for "stone"
  // give 11 and "grass 4, stone 7"; the comma goes in front of each entry but the first, found by
  // the text still being empty.
  for (const auto& [tag, count] : s.footstepsByTag) {
    footsteps += count;
    byTag += (byTag.empty() ? "" : ", ") + tag + " " + std::to_string(count);
  }
  // With no footsteps the brackets hold "none", and the ", feet" part appears only when there are
  // sides to show.
  std::printf("footstep events: %d (%s)%s%s\n", footsteps, byTag.empty() ? "none" : byTag.c_str(),
              s.footstepSides.empty() ? "" : ", feet ", s.footstepSides.c_str());
  std::printf("sounds played: %ld\n", s.soundsPlayed);
  if (!captureDir.empty()) std::printf("captured %ld frames to %s\n", captured, captureDir.c_str());
  // A WAV that could not be written ends the command here, before the event report, the other
  // demos, and the trace and plot files.
  if (!audioPath.empty()) {
    if (!s.audioWritten) {
      std::fprintf(stderr, "zuv demo: cannot write %s\n", audioPath.c_str());
      return 1;
    }
    std::printf("audio written to %s (%.3f s)\n", audioPath.c_str(), s.audioSeconds);
  }
  if (!s.eventName.empty()) {
    std::string states;
    // States "A" at 0.5 s and "B" at 1.25 s become "A 0.500 s, B 1.250 s". snprintf cuts an entry
    // at 63 characters, so a long state name is shortened and does not overrun the buffer.
    for (const auto& [state, at] : s.eventStates) {
      char entry[64];
      std::snprintf(entry, sizeof entry, "%s%s %.3f s", states.empty() ? "" : ", ", state.c_str(), at);
      states += entry;
    }
    // The state list is used only if the event started, and an empty exit state is read as an
    // event that had not finished when the run ended.
    std::printf("hero event \"%s\" toward the mark at (%.3f, %.3f, %.3f): %s; then %s\n", s.eventName.c_str(),
                s.eventMark.x, s.eventMark.y, s.eventMark.z, s.eventStarted ? states.c_str() : "not started",
                s.eventExitState.empty() ? "still playing" : s.eventExitState.c_str());
    // The threshold is half of the last printed digit: -0.00003 would round to a signed zero and
    // is replaced by 0.0, while -0.00006 passes and prints as -0.0001.
    std::printf(
        "hero event contact at %.3f s: contact root %.4f m from its target on the ground, %.4f m above it "
        "(Linear warping)\n",
        s.eventContactTime, s.eventContactError,
        std::fabs(s.eventContactHeight) < 5e-5 ? 0.0 : s.eventContactHeight);  // no "-0.0000"
  }
  // After the hero's walk: the navigation-driven walker and the decoupled character.
  const ZuvSamples::NavigationDemoSummary nav = ZuvSamples::RunNavigationDemo();
  // The navigation run takes no arguments, nor do the turn, overlay and vault runs below, so
  // --frames, --data and --transition have no effect on their figures. Destinations are numbered
  // from 1 in the output.
  for (size_t i = 0; i < nav.arrivals.size(); ++i) {
    const ZuvSamples::NavigationArrival& a = nav.arrivals[i];
    std::printf("ai walker destination %zu (%.1f, %.1f): %s %.2f s, %.2f m from it\n", i + 1, a.destination.x,
                a.destination.z, a.reached ? "arrived after" : "not reached in", a.seconds, a.finalDistance);
  }
  // Only adds a line: the walker and capsule figures below are printed with or without a mesh.
  if (!nav.navMeshBuilt) std::printf("ai walker: no navigation mesh\n");
  std::printf("ai walker agent to character: mean %.3f m, max %.3f m; closest to the wall %.3f m\n",
              nav.agentDistanceMean, nav.agentDistanceMax, nav.wallClearanceMin);
  std::printf("ai walker agent speed / root speed: mean %.3f, within 10%% in %.0f%% of %ld moving frames\n",
              nav.speedRatioMean, nav.speedWithin10Fraction * 100.0, nav.movingFrames);
  std::printf(
      "decoupled character: capsule %.2f m, model %.2f m; model to capsule max %.3f m (limit %.2f m), mean %.3f m\n",
      nav.capsuleTravelled, nav.modelTravelled, nav.modelCapsuleMax, nav.maxDecouple, nav.modelCapsuleMean);
  // The idle character turning on the spot toward asked facings.
  const ZuvSamples::TurnDemoSummary turns = ZuvSamples::RunTurnDemo();
  // An empty problem text means the database was made; otherwise the text is the reason and takes
  // the place of the timing and counts.
  if (turns.dataProblem.empty())
    std::printf(
        "turn and overlay database: pre-processed from the synthetic clips, the turn and wave markers and the aim "
        "blend space at start-up in %.3f s (%zu poses, %zu events)\n",
        turns.dataSeconds, turns.dataPoses, turns.dataEvents);
  else
    std::printf("turn and overlay database: not made (%s)\n", turns.dataProblem.c_str());
  for (const ZuvSamples::TurnDemoResult& t : turns.turns)
    std::printf("turn in place %s: %s, %.2f s, final facing error %.3f deg\n", t.label.c_str(),
                t.event.empty() ? "no turn" : t.event.c_str(), t.seconds, t.facingError);
  // Overlays: the layered wave over a walk, the aim blend space swept.
  const ZuvSamples::OverlayDemoSummary o = ZuvSamples::RunOverlayDemo();
  // Whether the wave started is asked first, so a wave that never began is not reported as still
  // playing. The deviation is scaled from metres to millimetres: 0.0002 prints as 0.2000 mm.
  std::printf(
      "layered event \"%s\" over the walk: %s, layer weight >0 for %.2f s; slot weights in [%.3f, %.3f], layer in "
      "[%.3f, %.3f]; lower body off the walk without it by %.4f mm at most (%.2f m walked)\n",
      o.waveEvent.c_str(),
      !o.waveStarted ? "not started"
      : o.waveEnded  ? "played out"
                     : "still playing",
      o.waveSeconds, o.slotWeightMin, o.slotWeightMax, o.layerWeightMin, o.layerWeightMax,
      o.lowerBodyDeviationMax * 1000.0, o.walked);
  // Two separate sum errors are folded into one by taking the larger, so the printed bound holds
  // for both. It is in scientific notation because a tiny error would show as zero with fixed
  // decimals.
  std::printf(
      "aim blend space of %d clips swept (%.1f, %.1f) to (%.1f, %.1f) deg over %ld frames: weights in [%.3f, %.3f], "
      "|sum - 1| at most %.1e\n",
      o.aimClips, o.aimMin.x, o.aimMin.y, o.aimMax.x, o.aimMax.y, o.aimFrames, o.aimWeightMin, o.aimWeightMax,
      std::max(o.aimWeightSumErrorMax, o.aimMixerSumErrorMax));
  // Then the player character's vaults: over the 0.4 m box and off the 1 m ledge.
  const ZuvSamples::VaultDemoSummary vault = ZuvSamples::RunVaultDemo();
  // An unfinished vault is reported as still playing before the restore flags are looked at, and
  // both flags must be set to count as restored. "NOT restored" is only text in the report and
  // leaves the exit code alone. The contact error goes from metres to centimetres, so 0.012 prints
  // as 1.2 cm.
  for (const ZuvSamples::VaultDemoVault& v : vault.vaults)
    std::printf(
        "vault %s (event \"%s\", rise %.2f m, depth %.2f m, drop %.2f m) at %.2f s: %d contact%s, each within "
        "%.1f cm of its target; gravity %s and collision %s during it; %s\n",
        v.type.c_str(), v.event.c_str(), v.rise, v.depth, v.drop, v.startedAt, v.contacts, v.contacts == 1 ? "" : "s",
        v.contactErrorMax * 100.0, v.gravityWentOff ? "switched off" : "left on",
        v.collisionWentOff ? "switched off" : "left on",
        !v.completed                               ? "still playing"
        : v.gravityRestored && v.collisionRestored ? "both restored when it completed"
                                                   : "NOT restored when it completed");
  if (vault.vaults.empty()) std::printf("vault: none fired\n");
  // The clearance is signed: a negative figure means that a foot went below the top of the box.
  std::printf(
      "vault feet over the box: lowest %.2f cm above its top (%ld samples); hero ends at (%.2f, %.2f, %.2f)%s\n",
      vault.feetOverBoxMin * 100.0, vault.feetOverBoxSamples, vault.heroAt.x, vault.heroAt.y, vault.heroAt.z,
      vault.groundedAtEnd ? " on the ground" : "");
  std::string error;
  // Reads the per-frame records of the first run, which exist because the same path test switched
  // keepFrames on. If the trace cannot be written the command ends, and the plot is not attempted.
  if (!tracePath.empty()) {
    if (!ZuvSamples::WriteDemoTrace(tracePath, s, error)) {
      std::fprintf(stderr, "zuv demo: %s\n", error.c_str());
      return 1;
    }
    std::printf("trace written to %s\n", tracePath.c_str());
  }
  if (!plotPath.empty()) {
    if (!ZuvSamples::WriteDemoPlot(plotPath, s, error)) {
      std::fprintf(stderr, "zuv demo: %s\n", error.c_str());
      return 1;
    }
    std::printf("plot written to %s\n", plotPath.c_str());
  }
  // Poor results, such as a destination not reached or no vault fired, still end in 0, so a script
  // that wants to judge the run has to read the printed figures.
  return 0;
}

}  // namespace

// The synopsis here, the text in Usage() and the option list below are separate strings, so a new
// or changed option has to be entered in each of them by hand.
ZUV_COMMAND("demo",
            "demo [--frames N] [--trace F] [--plot F] [--capture DIR [--every N]] [--audio F] [--transition T] "
            "[--data FILE [--model AVATAR]] [--runtime-build]",
            "run the demo scene headless and summarise it", RunDemo);
// The defaults in this text are typed in, not taken from the code. The 3180 must follow
// kDemoScriptFrames if the stick script changes length, and the 10 must follow the initial value
// of "every" in RunDemo.
ZUV_COMMAND_OPTIONS(
    "demo",
    "  --frames N     frames to run at 1/60 s, 0 to 10000000 (default 3180, the whole stick script)\n"
    "  --trace F.csv  one row per frame: time, position, facing, goal points, chosen pose, costs\n"
    "  --plot F.svg   top view: the path walked, goal trajectories at searches, transitions\n"
    "  --capture DIR  render frames off-screen to DIR/frame_NNNNNN.png (needs a display or Xvfb)\n"
    "  --every N      with --capture, every Nth frame (default 10)\n"
    "  --audio F.wav  the mixed sound of the run (footsteps) as a WAV file\n"
    "  --transition T how the hero changes poses: blend (cross-fade, the default) or inertialize\n"
    "  --data FILE    the hero plays this pre-processed database (zuv preprocess) instead of the\n"
    "                 built-in one, which is pre-processed from the synthetic clips at start-up\n"
    "  --model AVATAR with --data: the avatar its clips animate (default: the synthetic humanoid)\n"
    "  --assets DIR   with --data: load its clips (and the avatar) from DIR (repeatable;\n"
    "                 default: the data file's folder)\n"
    "  --runtime-build the hero is assembled as the scene starts by the run-time constructor, which\n"
    "                 pre-processes the built-in database's authored sources then\n"
    "  --stress RxC   instead: the crowd stress grid of R x C characters (1 to 100 each) for 600\n"
    "                 frames (--frames N), searching every 0.012 s (--interval S); prints the frame\n"
    "                 time (median, 99th percentile) and searches per second with 1 worker and with all");
