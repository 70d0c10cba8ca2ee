// zuv author: authoring assets from imported clips (it stands for the editor's create-asset menu).
//
//   zuv author composite CLIP... --model AVATAR --out FILE|DIR
//       one clip composite per clip with the defaults (eight generic tracks, one speed section,
//       root lookup tables sampled on the model), saved as hand-editable JSON. One clip: FILE (or a
//       folder); several clips: a folder, one "<clip file stem>.composite.json" each.
//   zuv author verify COMPOSITE... [--assets DIR] [--events NAME,...] [--write]
//       loads composites with the clips and model they reference (from each file's folder, or DIR),
//       fits their tracks, markers and sections to the primary clip, validates the markers against
//       the event names when given, and prints one line per change or fault; --write saves the
//       fitted composite over the file.
//
//   zuv author blendspace | idleset | module | preprocess ...
//       blend spaces, idle sets, animation modules and pre-process assets (author_sources.cpp).
//   zuv author footsteps COMPOSITE... [--threshold M] ...
//       the footstep tracks of composites filled from their clips (author_footsteps.cpp).
//
// Files are never overwritten by `composite` (an authored file holds the user's edits). Exit codes:
// 0 ok, 1 a file failed (its one line says which and why), 2 bad usage.

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/inspect_text.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "tools/zuv/author_footsteps.h"
#include "tools/zuv/author_sources.h"
#include "tools/zuv/command.h"
#include "tools/zuv/composite_loading.h"

namespace {

namespace fs = std::filesystem;
using ZuvEditor::ZuvAnimationClipComposite;

// Ends with a newline, so Usage prints it without adding one; kHelp does not, and its printer adds
// it.
constexpr const char* kUsage =
    "usage: zuv author composite CLIP... --model AVATAR --out FILE|DIR\n"
    "       zuv author verify COMPOSITE... [--assets DIR] [--events NAME,...] [--write]\n"
    "       zuv author blendspace CLIP... --at X,Y... --out FILE [--name NAME] [--scatter KIND] [--spacing X,Y]\n"
    "                             [--model AVATAR]\n"
    "       zuv author idleset PRIMARY [--secondary CLIP]... [--transition CLIP]... [--traits NAME,...] --out FILE\n"
    "       zuv author module --out FILE [--composite FILE]... [--idleset FILE]... [--blendspace FILE]...\n"
    "                         [--events NAME,...]\n"
    "       zuv author preprocess --model AVATAR --out FILE [--module FILE]... [--composite FILE]...\n"
    "                             [--idleset FILE]... [--blendspace FILE]... [--events NAME,...]\n"
    "       zuv author footsteps COMPOSITE... [--model AVATAR] [--assets DIR] [--threshold M] [--min-spacing S]\n"
    "                            [--min-duration S] [--max-speed V] [--write]\n";

constexpr const char* kHelp =
    "  composite CLIP... --model AVATAR --out FILE|DIR\n"
    "      One clip composite per clip asset (.clip.json / .clip.cbor from zuv import), with the\n"
    "      defaults: not looping, trajectory extrapolated, playback speed 1, the eight generic tag\n"
    "      tracks, one speed section over the clip, and the root lookup tables (60 rows a second)\n"
    "      sampled on the avatar. One clip: --out is the file (or a folder); several: a folder,\n"
    "      with <clip stem>.composite.json each. Existing files are never overwritten.\n"
    "  verify COMPOSITE... [--assets DIR] [--events NAME,...] [--write]\n"
    "      Loads each composite with the clips and avatar it references (from its own folder, or\n"
    "      DIR), fits tag ranges, marker times and speed sections to the primary clip and prints a\n"
    "      line per change; with --events, validates markers against those event names (a marker\n"
    "      with an unknown name is detached, with a warning). --write saves the result in place.\n"
    "  blendspace CLIP... --at X,Y... --out FILE [--name NAME] [--scatter KIND] [--spacing X,Y] [--model AVATAR]\n"
    "      A blend space with one --at position per clip (in order). KIND: Standard (default), Scatter,\n"
    "      ScatterX, ScatterY; spacing default 0.05,1. With --model, the root tables of the clip\n"
    "      nearest the origin are sampled on the avatar (one row per frame).\n"
    "  idleset PRIMARY [--secondary CLIP]... [--transition CLIP]... [--traits NAME,...] --out FILE\n"
    "      An idle set: the looping primary clip, variations, lead-in clips, loops 1 to 2.\n"
    "  module --out FILE [--composite FILE]... [--idleset FILE]... [--blendspace FILE]... [--events NAME,...]\n"
    "      An animation module; composites go into its one category \"Composite Category\". With\n"
    "      --events, an event-naming module <out stem>.events.json is written and referenced.\n"
    "  preprocess --model AVATAR --out FILE [--module FILE]... [--composite FILE]... [--idleset FILE]...\n"
    "             [--blendspace FILE]... [--events NAME,...]\n"
    "      A pre-process asset on the avatar with pose interval 0.1 s, the matched joints LeftFoot,\n"
    "      RightFoot and Hips (humanoid bones), trajectory times -0.5, -0.2, 0.2, 0.5, 1 s, the\n"
    "      default tag names, the given event names, sources and modules. Check it with\n"
    "      zuv inspect --check FILE.\n"
    "  footsteps COMPOSITE... [--model AVATAR] [--assets DIR] [--threshold M] [--min-spacing S]\n"
    "            [--min-duration S] [--max-speed V] [--write]\n"
    "      Replaces the left and right footstep tracks by the steps found on the primary clip played\n"
    "      on the avatar (the composite's, or --model): a toe counts as planted while it stays less\n"
    "      than --threshold metres (default 0.12) above its lowest point and moves slower than\n"
    "      --max-speed m/s (0.45); steps less than --min-spacing s apart (0.1) are merged, steps\n"
    "      shorter than --min-duration s (0.08) dropped. Prints the steps; --write saves the file.\n"
    "\n"
    "Edit tracks, markers and sections in the JSON by hand: ranges are [start, end] in seconds of\n"
    "the primary clip.";

// Returns the bad-usage exit code, so a parser can report and leave in one statement: `return
// Usage(...)`.
int Usage(const std::string& message) {
  std::fprintf(stderr, "zuv author: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// A folder that does not exist yet is recognised only by its trailing slash: with one clip, "out/"
// means a folder to create, while a missing "out" is taken as the file name.
bool IsFolderTarget(const fs::path& out) {
  std::error_code code;
  return fs::is_directory(out, code) || (!out.empty() && (out.string().back() == '/'));
}

// "walk@Take 001.clip.json" -> "walk@Take 001"
std::string ClipStem(const fs::path& clip) {
  std::string name = clip.filename().string();
  // Longer suffixes come first: if ".json" were tried before ".clip.json", "walk.clip.json" would
  // give "walk.clip". A name with none of these endings is returned whole, and so is a file called
  // just ".json", because the size test never leaves an empty stem.
  for (const char* suffix : {".clip.json", ".clip.cbor", ".json", ".cbor"}) {
    const std::string s = suffix;
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
      return name.substr(0, name.size() - s.size());
  }
  return name;
}

// Works in three stages: read the options, settle and check every target path, then load, build
// and save clip by clip. Up to the end of the avatar check nothing on disk has changed; after
// that, one bad clip no longer stops the others.
int RunComposite(const std::vector<std::string>& args) {
  std::vector<fs::path> clips;
  fs::path model;
  fs::path out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--model" || arg == "--out") {
      // The next argument is taken as the value whatever it looks like, even if it starts with a
      // dash. When an option is repeated, the last value wins.
      if (i + 1 >= args.size()) return Usage(arg + " needs a value");
      (arg == "--model" ? model : out) = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option '" + arg + "'");
    } else {
      clips.emplace_back(arg);
    }
  }
  if (clips.empty()) return Usage("no clip given");
  if (model.empty()) return Usage("--model AVATAR is required");
  if (out.empty()) return Usage("--out FILE is required");
  // With several clips --out is a folder even without a trailing slash, as one file could not hold
  // them all.
  const bool folder = clips.size() > 1 || IsFolderTarget(out);

  // Decide every output name before writing anything, so that a bad set of inputs writes nothing.
  std::vector<fs::path> targets;
  // Catches clashes the exists test cannot see, because neither file is written yet:
  // a/walk.clip.json and b/walk.clip.json, or walk.clip.json and walk.clip.cbor, would both become
  // walk.composite.json in the output folder.
  std::set<std::string> seen;
  for (const fs::path& clip : clips) {
    const fs::path target = folder ? out / (ClipStem(clip) + ".composite.json") : out;
    std::error_code code;
    // One existing target refuses the whole run, including the clips whose targets are free.
    if (fs::exists(target, code)) {
      engine::Log::Error(target.string() +
                         ": exists; a composite holds authored edits and is not overwritten "
                         "(remove it or choose another --out)");
      return 1;
    }
    if (!seen.insert(target.string()).second) {
      engine::Log::Error(target.string() + ": two clips would write the same composite");
      return 1;
    }
    targets.push_back(target);
  }

  engine::AssetStore store;
  // Loaded once and shared by every composite the loop below makes.
  auto* avatar = store.Load<engine::AvatarAsset>(model);
  if (!avatar) return 1;
  std::string error;
  // The result is not used further on; asking for it here makes a broken avatar fail once, before
  // a folder is created or a clip is loaded.
  engine::Avatar checked;
  if (!avatar->GetAvatar(checked, &error)) {
    engine::Log::Error(model.string() + ": " + error);
    return 1;
  }
  // Left until the avatar has passed, so a failed run does not leave an empty folder. A single
  // file target gets no folder created for it.
  if (folder) {
    std::error_code code;
    fs::create_directories(out, code);
    if (code) {
      engine::Log::Error(out.string() + ": cannot create folder (" + code.message() + ")");
      return 1;
    }
  }

  // Failures are counted from here on instead of ending the run. Composites already saved stay on
  // disk, and the exit code is 1 if at least one clip failed. A rerun with the same arguments is
  // then refused because of the saved files, so only the failed clips should be given again.
  int failures = 0;
  for (size_t i = 0; i < clips.size(); ++i) {
    auto* clip = store.Load<engine::AnimationClip>(clips[i]);
    if (!clip) {
      ++failures;
      continue;
    }
    if (!clip->Validate(&error)) {
      engine::Log::Error(clips[i].string() + ": " + error);
      ++failures;
      continue;
    }
    // The asset and the composite both take the clip's own name, while the file name comes from
    // the clip's file stem, so the two can differ.
    auto* composite = store.Create<ZuvAnimationClipComposite>(clip->GetName());
    composite->CompositeName = clip->GetName();
    composite->PrimaryClip = clip;
    composite->SetTargetPrefab(avatar);
    composite->ValidateBaseData();
    // Comes last because the rows are sampled from the clip on the avatar: both have to be set,
    // and the base data filled in, before this call.
    composite->GenerateRootLookupTable();
    if (!store.Save(*composite, targets[i])) {
      ++failures;
      continue;
    }
    std::printf("%s: composite '%s' on %s (%s s, %s, %zu root rows)\n", targets[i].string().c_str(),
                composite->CompositeName.c_str(), clips[i].filename().string().c_str(),
                ZuvEditor::InspectText::Number(clip->GetLength()).c_str(), clip->IsHumanoid() ? "humanoid" : "generic",
                composite->m_rootPosLookupTable.size());
  }
  return failures ? 1 : 0;
}

// Names are kept exactly as typed, spaces included. "a,,b" gives "a", "" and "b"; a comma at the
// end adds nothing, so "a," gives just "a"; an empty list gives no names.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream stream(list);
  std::string name;
  while (std::getline(stream, name, ',')) names.push_back(name);
  return names;
}

std::string RangeText(const ZuvEditor::TagRange& range) {
  return "(" + ZuvEditor::InspectText::Number(range.x) + ", " + ZuvEditor::InspectText::Number(range.y) + ")";
}

// One line per range that fitting moved, "<file>: field <path>[i]: (a, b) -> (c, d)".
void ReportRanges(const std::string& file, const std::string& field, const std::vector<ZuvEditor::TagRange>& before,
                  const std::vector<ZuvEditor::TagRange>& after) {
  // Pairs ranges by position and stops at the shorter list, so ranges added or dropped at the end
  // print no line here.
  for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (before[i] != after[i])
      std::printf("%s: field %s[%zu]: %s fitted to the clip as %s\n", file.c_str(), field.c_str(), i,
                  RangeText(before[i]).c_str(), RangeText(after[i]).c_str());
}

// Copies of the composite's values that fitting may change. VerifyOne takes one before and one
// after and prints the differences, so a value has to be recorded here for its change to be
// reported. The lists are matched by index: entry i of eventTimes, eventIds and phaseCounts
// describes the same marker, and entry i of generic and genericValueCounts the same track.
struct Snapshot {
  std::vector<std::vector<ZuvEditor::TagRange>> require, favour, generic;
  std::vector<float> eventTimes;
  std::vector<std::pair<int, std::string>> eventIds;
  std::vector<size_t> phaseCounts;
  std::vector<float> sectionEnds;
  std::vector<size_t> genericValueCounts;
};

// Takes copies, not references, because fitting edits the composite in place and a reference would
// show the new values in both snapshots.
Snapshot Take(ZuvAnimationClipComposite& composite) {
  Snapshot s;
  for (const auto& track : composite.TagTracks) s.require.push_back(track.Tags());
  for (const auto& track : composite.FavourTagTracks) s.favour.push_back(track.Tags());
  for (auto* track : composite.GenericTagTracks()) {
    // A null track still gets an empty entry, so later tracks keep the index that VerifyOne uses
    // to look up their field name.
    s.generic.push_back(track ? track->TagPositions() : std::vector<ZuvEditor::TagRange>{});
    // Only float tracks carry one value per range. For other tracks, and for null, the cast gives
    // null and the count is 0 in both snapshots, so no value line is printed for them.
    const auto* values = dynamic_cast<const ZuvEditor::FloatTagTrack*>(track);
    s.genericValueCounts.push_back(values ? values->Values().size() : 0);
  }
  for (const auto& marker : composite.Events) {
    s.eventTimes.push_back(marker.EventTime);
    s.eventIds.emplace_back(marker.EventId, marker.EventName);
    // Packs two counts into one number that changes when either does: 2 actions and 1 contact give
    // 2001, and a second contact makes it 2002. The two stay apart as long as a marker has fewer
    // than 1000 contacts.
    s.phaseCounts.push_back(marker.Actions.size() * 1000 + marker.Contacts.size());
  }
  for (const auto& section : composite.MotionModifier.MotionSections) s.sectionEnds.push_back(section.EndTime);
  return s;
}

// Returns 1 only when the composite cannot be loaded or saved. Missing clips, a missing avatar and
// fitted values are printed but still return 0, so a script that needs to know about changes has
// to read the output. A null `events` skips the check of marker names.
int VerifyOne(const fs::path& file, const std::vector<fs::path>& assetDirs, const std::vector<std::string>* events,
              bool write) {
  // A fresh store for each composite, so a clip loaded for one file cannot satisfy a reference in
  // the next.
  engine::AssetStore store;
  // The composite's own folder holds (or the --assets folders hold) the clips and the avatar.
  ZuvAnimationClipComposite* composite = zuv_tool::LoadCompositeWithAssets(store, file, assetDirs);
  if (!composite) return 1;
  const std::string name = file.string();
  for (const char* field : {"BeforeClips", "AfterClips"}) {
    const auto& list = std::string(field) == "BeforeClips" ? composite->BeforeClips : composite->AfterClips;
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i].Get())
        std::printf("%s: field %s[%zu]: no clip with id %s in the asset folders\n", name.c_str(), field, i,
                    engine::AssetIdToString(list[i].GetId()).c_str());
  }
  if (composite->m_targetPrefab.IsDangling())
    std::printf("%s: field m_targetPrefab: no avatar with id %s in the asset folders\n", name.c_str(),
                engine::AssetIdToString(composite->m_targetPrefab.GetId()).c_str());

  // Has to be taken before VerifyData, which changes the composite itself; afterwards the authored
  // values are gone from memory.
  const Snapshot before = Take(*composite);
  composite->VerifyData();
  // Runs between the two snapshots as well, so a marker that is detached or given another id shows
  // up in the same comparison as the fitted times.
  if (events) composite->VerifyEventMarkers(*events);
  const Snapshot after = Take(*composite);

  // Tracks are matched by index, which depends on fitting changing the ranges inside a track but
  // not the number or order of tracks.
  for (size_t i = 0; i < before.require.size(); ++i)
    ReportRanges(name, "TagTracks[" + std::to_string(i) + "].m_tags", before.require[i], after.require[i]);
  for (size_t i = 0; i < before.favour.size(); ++i)
    ReportRanges(name, "FavourTagTracks[" + std::to_string(i) + "].m_tags", before.favour[i], after.favour[i]);
  // Entry i names the track that GenericTagTracks() returns at i. The order must be the same and
  // there must be a name for every track, so a track added there needs its name added here in the
  // same place.
  static const char* kGenericFields[] = {"LeftFootStepTrack", "RightFootStepTrack",    "WarpPositionTrack",
                                         "WarpRotationTrack", "EnableRootMotionTrack", "PoseFavourTrack",
                                         "WarpTrajLatTrack",  "WarpTrajLongTrack"};
  for (size_t i = 0; i < before.generic.size(); ++i) {
    ReportRanges(name, std::string(kGenericFields[i]) + ".m_tagPositions", before.generic[i], after.generic[i]);
    // Happens when ranges were added or removed by hand without touching the values: a track with
    // 3 ranges and 1 value prints "1 values for 3 ranges". The range count shown is the one after
    // fitting.
    if (before.genericValueCounts[i] != after.genericValueCounts[i])
      std::printf(
          "%s: field %s.m_values: %zu values for %zu ranges; brought to the range count (new values "
          "take the track's default)\n",
          name.c_str(), kGenericFields[i], before.genericValueCounts[i], after.generic[i].size());
  }
  for (size_t i = 0; i < before.eventTimes.size(); ++i) {
    if (before.eventTimes[i] != after.eventTimes[i])
      std::printf("%s: field Events[%zu].EventTime: %s past the clip's end, set to %s\n", name.c_str(), i,
                  ZuvEditor::InspectText::Number(before.eventTimes[i]).c_str(),
                  ZuvEditor::InspectText::Number(after.eventTimes[i]).c_str());
    // A different packed count means that fitting added to the marker's actions or contacts; the
    // line does not say which of the two it was.
    if (before.phaseCounts[i] != after.phaseCounts[i])
      std::printf("%s: field Events[%zu]: no action or no contact; one action of 0.2 s or a zero contact added\n",
                  name.c_str(), i);
    // Id and name are compared as a pair, so a change in either one prints the line with both old
    // and new.
    if (before.eventIds[i] != after.eventIds[i])
      std::printf("%s: field Events[%zu]: event '%s' id %d is now '%s' id %d\n", name.c_str(), i,
                  before.eventIds[i].second.c_str(), before.eventIds[i].first, after.eventIds[i].second.c_str(),
                  after.eventIds[i].first);
  }
  // Compares the end times, not just how many there are, so a single section whose end moved is
  // reported as "1 sections fitted to 1".
  if (before.sectionEnds != after.sectionEnds)
    std::printf("%s: field MotionModifier.MotionSections: %s sections fitted to %s\n", name.c_str(),
                std::to_string(before.sectionEnds.size()).c_str(), std::to_string(after.sectionEnds.size()).c_str());
  std::printf("%s: verified ('%s', %zu require, %zu favour, %zu user tracks, %zu events, %zu sections)\n", name.c_str(),
              composite->CompositeName.c_str(), composite->TagTracks.size(), composite->FavourTagTracks.size(),
              composite->UserBoolTracks.size(), composite->Events.size(),
              composite->MotionModifier.MotionSections.size());
  // Comes after the report, so the changes are printed even if saving fails. With --write the file
  // is saved even when nothing was changed; without it the fitted composite is dropped and the
  // file stays as it was.
  if (write && !store.Save(*composite, file)) return 1;
  return 0;
}

// Each file is verified on its own and a failure does not stop the rest; the exit code is 1 if at
// least one failed. --assets can be repeated and the folders add up, while a second --events
// replaces the first.
int RunVerify(const std::vector<std::string>& args) {
  std::vector<fs::path> files;
  std::vector<fs::path> assetDirs;
  std::vector<std::string> events;
  // Kept apart from the list because an empty list means something too: `--events ""` asks for a
  // check against no names at all, while leaving the option out means no check.
  bool haveEvents = false;
  bool write = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--assets" || arg == "--events") {
      if (i + 1 >= args.size()) return Usage(arg + " needs a value");
      if (arg == "--assets")
        assetDirs.emplace_back(args[++i]);
      else {
        events = SplitNames(args[++i]);
        haveEvents = true;
      }
    } else if (arg == "--write") {
      write = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option '" + arg + "'");
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty()) return Usage("no composite given");
  int failures = 0;
  for (const fs::path& file : files) {
    // The asset folders are worked out for each file, since without --assets they depend on where
    // that composite lies.
    if (VerifyOne(file, zuv_tool::CompositeAssetDirs(file, assetDirs), haveEvents ? &events : nullptr, write) != 0)
      ++failures;
  }
  return failures ? 1 : 0;
}

// Picks the handler by the first word and returns its result as the exit code, so each handler has
// to keep to 0, 1 and 2 as described at the top.
int RunAuthor(const zuv_tool::Args& args) {
  // Help is looked for in all arguments before anything is dispatched, so `author composite
  // --help` prints it instead of failing on an unknown option.
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::printf("%s\n%s\n", kUsage, kHelp);
      return 0;
    }
  }
  if (args.empty())
    return Usage("which asset? (composite, verify, blendspace, idleset, module, preprocess, footsteps)");
  // The empty case has returned above, so there is a first argument to step over. Handlers get
  // only what follows the asset kind.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "composite") return RunComposite(rest);
  if (args[0] == "verify") return RunVerify(rest);
  if (args[0] == "blendspace") return zuv_tool::AuthorBlendSpace(rest);
  if (args[0] == "idleset") return zuv_tool::AuthorIdleSet(rest);
  if (args[0] == "module") return zuv_tool::AuthorModule(rest);
  if (args[0] == "preprocess") return zuv_tool::AuthorPreProcess(rest);
  if (args[0] == "footsteps") return zuv_tool::AuthorFootsteps(rest);
  return Usage("unknown asset kind '" + args[0] + "'");
}

}  // namespace

// RunAuthor is local to this file and is reached through this registration. A new asset kind needs
// its branch in RunAuthor and its mention in this text, in kUsage, in kHelp and in the "which
// asset?" message.
ZUV_COMMAND("author",
            "author composite CLIP... --model AVATAR --out FILE|DIR | author verify COMPOSITE... | author "
            "blendspace|idleset|module|preprocess|footsteps ...",
            "authoring assets from imported clips: composites (verify: fit and check them), blend spaces, idle sets, "
            "modules, pre-process assets, footstep tracks from the clips",
            RunAuthor);
// Uses the same command name as the registration above, and the same text that --help prints, so
// the option descriptions are kept in one place.
ZUV_COMMAND_OPTIONS("author", kHelp);
