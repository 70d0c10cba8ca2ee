// zuv author blendspace | idleset | module | preprocess: authored sources and owners built from files
// that `zuv import` and `zuv author composite` wrote. Every input is loaded (with the assets of its own
// folder, so that references resolve) and referred to by id; inputs are never rewritten. Outputs are
// never overwritten. Exit codes: 0 ok, 1 a file failed (one line says which and why), 2 bad usage.

#include "tools/zuv/author_sources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/idlesets/zuv_animation_idle_set.h"
#include "authoring/inspect_text.h"
#include "authoring/modules/animation_module.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_asset.h"
#include "engine/animation/humanoid.h"
#include "engine/assets/asset_store.h"
#include "engine/core/log.h"

namespace zuv_tool {

namespace {

namespace fs = std::filesystem;
using ZuvEditor::InspectText::Number;

constexpr const char* kUsage =
    "usage: zuv author blendspace CLIP... --at X,Y... --out FILE [--name NAME] [--scatter KIND] [--spacing X,Y]\n"
    "                             [--model AVATAR]\n"
    "       zuv author idleset PRIMARY [--secondary CLIP]... [--transition CLIP]... [--traits NAME,...] --out FILE\n"
    "       zuv author module --out FILE [--composite FILE]... [--idleset FILE]... [--blendspace FILE]...\n"
    "                         [--events NAME,...]\n"
    "       zuv author preprocess --model AVATAR --out FILE [--module FILE]... [--composite FILE]...\n"
    "                             [--idleset FILE]... [--blendspace FILE]... [--events NAME,...]\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "zuv author: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Options that take a value, collected in order; plain words are positional.
struct Parsed {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  // Gives the values of a repeatable option in the order they were typed, repeats included.
  // AuthorBlendSpace depends on that order, since it pairs the nth --at with the nth clip.
  std::vector<std::string> All(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : options)
      if (key == name) values.push_back(value);
    return values;
  }
  // A repeated single-value option resolves to its last value: `--out a --out b` gives b. An
  // absent option and one given an empty value both come back as an empty string, which the
  // callers treat as not given.
  std::string One(const std::string& name) const {
    const std::vector<std::string> values = All(name);
    return values.empty() ? std::string() : values.back();
  }
};

// Sorts the words into positionals and option/value pairs. Each kind passes its own list of
// options, and every entry takes exactly one value; a flag without a value would need new handling
// here. On false, `error` holds the text for Usage and `parsed` may be partly filled.
bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& known, Parsed& parsed,
           std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-1,0" is a value, not an option.
    const bool option =
        arg.size() > 1 && arg[0] == '-' && !(std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.');
    // A lone "-", an empty word, and a minus followed by a digit or a point, such as "-.5,2", all
    // count as positional.
    if (!option) {
      parsed.positional.push_back(arg);
      continue;
    }
    if (std::find(known.begin(), known.end(), arg) == known.end()) {
      error = "unknown option '" + arg + "'";
      return false;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    // The next word is taken as the value whatever it begins with, so `--at -1,0` works; ++i keeps
    // the loop from reading it again as a word of its own.
    parsed.options.emplace_back(arg, args[++i]);
  }
  return true;
}

// Splits at commas and drops empty pieces: "a,,b," gives a and b, and an empty list gives no
// names. Spaces and repeats are kept, so "a, b" yields " b" with its leading space.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream stream(list);
  std::string name;
  while (std::getline(stream, name, ','))
    if (!name.empty()) names.push_back(name);
  return names;
}

// Reads exactly two finite numbers around the first comma. "0.5,2" passes: stof uses 3 characters
// and the comma is at index 3. "0.5 ,2" fails because 3 characters are used but the comma is at 4,
// and "1,2,3" fails because only 1 of the 3 characters of the rest is used. On false, `out` may
// already hold a new x.
bool ParseVec2(const std::string& text, glm::vec2& out) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  try {
    size_t used = 0;
    out.x = std::stof(text.substr(0, comma), &used);
    if (used != comma) return false;
    const std::string rest = text.substr(comma + 1);
    out.y = std::stof(rest, &used);
    return used == rest.size() && std::isfinite(out.x) && std::isfinite(out.y);
  } catch (...) {
    return false;
  }
}

// The authoring functions call this on --out before loading any input, so a taken output name
// costs no work. True means the error has been logged and the caller must stop with exit code 1.
bool RefuseExisting(const fs::path& out) {
  std::error_code code;
  if (!fs::exists(out, code)) return false;
  engine::Log::Error(out.string() +
                     ": exists; an authored file holds the user's edits and is not overwritten "
                     "(remove it or choose another --out)");
  return true;
}

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// Appends in the order given, which keeps result index i matched to files[i]. It stops at the
// first failure with `out` partly filled, so callers give up on false. An empty file list is a
// success.
template <class T>
bool LoadAll(engine::AssetStore& store, const std::vector<std::string>& files, std::vector<T*>& out) {
  for (const std::string& file : files) {
    T* asset = store.Load<T>(file);
    if (!asset) return false;
    out.push_back(asset);
  }
  return true;
}

bool Save(engine::AssetStore& store, const engine::Asset& asset, const fs::path& out) {
  std::error_code code;
  if (out.has_parent_path()) fs::create_directories(out.parent_path(), code);
  return store.Save(asset, out);
}

// Builds the rig once into a throwaway `checked` just to prove that it can be built, so a broken
// avatar fails here with the file name and cause, and not later in the authoring.
engine::AvatarAsset* LoadAvatar(engine::AssetStore& store, const fs::path& file) {
  auto* avatar = store.Load<engine::AvatarAsset>(file);
  if (!avatar) return nullptr;
  std::string error;
  engine::Avatar checked;
  if (!avatar->GetAvatar(checked, &error)) {
    engine::Log::Error(file.string() + ": " + error);
    return nullptr;
  }
  return avatar;
}

// Compares with the names BlendSpaceTypeName gives, so the spelling accepted here is the one
// printed in the result, and case counts. A new kind must be added to the list below to be
// accepted. `out` is untouched on false.
bool ParseScatter(const std::string& text, ZuvEditor::EBlendSpaceType& out) {
  using ZuvEditor::EBlendSpaceType;
  for (EBlendSpaceType type :
       {EBlendSpaceType::Standard, EBlendSpaceType::Scatter, EBlendSpaceType::ScatterX, EBlendSpaceType::ScatterY})
    if (text == ZuvEditor::BlendSpaceTypeName(type)) {
      out = type;
      return true;
    }
  return false;
}

}  // namespace

int AuthorBlendSpace(const std::vector<std::string>& args) {
  Parsed p;
  std::string error;
  if (!Parse(args, {"--at", "--out", "--name", "--scatter", "--spacing", "--model"}, p, error)) return Usage(error);
  if (p.positional.empty()) return Usage("no clip given");
  const std::vector<std::string> at = p.All("--at");
  // Clips and positions are paired by index later on, so the counts must match: three clips with
  // two --at are refused here, before positions[i] could run past the end.
  if (at.size() != p.positional.size())
    return Usage(std::to_string(p.positional.size()) + " clips need as many --at X,Y positions (got " +
                 std::to_string(at.size()) + ")");
  const fs::path out = p.One("--out");
  if (out.empty()) return Usage("--out FILE is required");
  std::vector<glm::vec2> positions;
  for (const std::string& text : at) {
    glm::vec2 position;
    if (!ParseVec2(text, position)) return Usage("--at '" + text + "': expected X,Y");
    positions.push_back(position);
  }
  ZuvEditor::EBlendSpaceType scatter = ZuvEditor::EBlendSpaceType::Standard;
  if (!p.One("--scatter").empty() && !ParseScatter(p.One("--scatter"), scatter))
    return Usage("--scatter '" + p.One("--scatter") + "': expected Standard, Scatter, ScatterX or ScatterY");
  glm::vec2 spacing{0.05f, 1.0f};
  if (!p.One("--spacing").empty() &&
      (!ParseVec2(p.One("--spacing"), spacing) || !(spacing.x > 0.0f) || !(spacing.y > 0.0f)))
    return Usage("--spacing '" + p.One("--spacing") + "': expected two positive numbers X,Y");
  if (RefuseExisting(out)) return 1;

  engine::AssetStore store;
  std::vector<engine::AnimationClip*> clips;
  if (!LoadAll(store, p.positional, clips)) return 1;
  engine::AvatarAsset* avatar = nullptr;
  if (!p.One("--model").empty() && !(avatar = LoadAvatar(store, p.One("--model")))) return 1;

  // stem() strips one extension at a time, so it is applied twice: "walk.blendspace.json" becomes
  // "walk.blendspace" and then "walk". A name with more dots, such as "a.b.c.json", keeps "a.b".
  const std::string name = p.One("--name").empty() ? out.stem().stem().string() : p.One("--name");
  auto* space = store.Create<Zuv::ZuvBlendSpace>(name);
  space->SetBlendSpaceName(name);
  for (size_t i = 0; i < clips.size(); ++i) {
    space->m_clips.emplace_back(clips[i]);
    space->m_positions.push_back(positions[i]);
  }
  space->SetScatterSpace(scatter);
  space->SetScatterSpacing(spacing);
  space->SetTargetPrefab(avatar);
  space->VerifyData();
  // Keep this after the clips, positions, kind and spacing are set, so that it works on the final
  // settings.
  space->CalculateScatterPositions();
  if (avatar) space->GenerateRootLookupTable();
  if (!Save(store, *space, out)) return 1;
  const engine::AnimationClip* target = space->TargetClip();
  std::printf("%s: blend space '%s' of %zu clips (target clip %s, %s), %zu scatter positions, %zu root rows\n",
              out.string().c_str(), name.c_str(), clips.size(), target ? target->GetName().c_str() : "none",
              ZuvEditor::BlendSpaceTypeName(scatter), space->ScatterPositions().size(),
              space->m_rootPosLookupTable.size());
  return 0;
}

int AuthorIdleSet(const std::vector<std::string>& args) {
  Parsed p;
  std::string error;
  if (!Parse(args, {"--secondary", "--transition", "--traits", "--out"}, p, error)) return Usage(error);
  if (p.positional.size() != 1) return Usage("one primary clip is required");
  const fs::path out = p.One("--out");
  if (out.empty()) return Usage("--out FILE is required");
  if (RefuseExisting(out)) return 1;

  engine::AssetStore store;
  std::vector<engine::AnimationClip*> primary, secondary, transition;
  if (!LoadAll(store, p.positional, primary) || !LoadAll(store, p.All("--secondary"), secondary) ||
      !LoadAll(store, p.All("--transition"), transition))
    return 1;
  auto* set = store.Create<ZuvEditor::ZuvAnimationIdleSet>(out.stem().stem().string());
  set->SetPrimaryAnim(primary.front());
  for (engine::AnimationClip* clip : secondary) set->AddSecondaryAnim(clip);
  for (engine::AnimationClip* clip : transition) set->AddTransitionAnim(clip);
  // Only the last --traits counts; several traits go in one comma-separated value, unlike
  // --secondary and --transition, which may be repeated.
  set->Traits = SplitNames(p.One("--traits"));
  if (!Save(store, *set, out)) return 1;
  std::printf("%s: idle set on %s (%s s), %zu secondary, %zu transition, %zu traits\n", out.string().c_str(),
              primary.front()->GetName().c_str(), Number(primary.front()->GetLength()).c_str(), secondary.size(),
              transition.size(), set->Traits.size());
  return 0;
}

namespace {

// Sources named on the command line, loaded with the assets of their folders so that their own
// references (clips, avatars) resolve; the returned pointers live in `store`.
struct Sources {
  std::vector<ZuvEditor::ZuvAnimationClipComposite*> composites;
  std::vector<ZuvEditor::ZuvAnimationIdleSet*> idleSets;
  std::vector<Zuv::ZuvBlendSpace*> blendSpaces;
  std::vector<ZuvEditor::AnimationModule*> modules;
};

// An option that was not given yields an empty list, which loads as a success, so every kind of
// source is optional. AuthorModule comes through here too: it does not accept --module, so its
// module list stays empty.
bool LoadSources(engine::AssetStore& store, const Parsed& p, Sources& s) {
  return LoadAll(store, p.All("--composite"), s.composites) && LoadAll(store, p.All("--idleset"), s.idleSets) &&
         LoadAll(store, p.All("--blendspace"), s.blendSpaces) && LoadAll(store, p.All("--module"), s.modules);
}

// An event-naming module next to `out` ("<stem>.events.json"), or null without names.
ZuvEditor::EventNamingModule* WriteEventModule(engine::AssetStore& store, const std::vector<std::string>& names,
                                               const fs::path& out, bool& failed) {
  // A null result has two meanings and `failed` tells them apart: false when no names were given,
  // true when the file exists or could not be saved. Callers must test the flag and not the
  // pointer.
  failed = false;
  if (names.empty()) return nullptr;
  // For --out "sets/walk.module.json" this gives "sets/walk.events.json". The file gets its own
  // existence check, since the check on --out does not cover it.
  const fs::path file = FolderOf(out) / (out.stem().stem().string() + ".events.json");
  if (RefuseExisting(file)) {
    failed = true;
    return nullptr;
  }
  auto* events = store.Create<ZuvEditor::EventNamingModule>(out.stem().stem().string() + " events");
  events->m_eventNames = names;
  if (!Save(store, *events, file)) {
    failed = true;
    return nullptr;
  }
  std::printf("%s: event-naming module with %zu events\n", file.string().c_str(), names.size());
  return events;
}

}  // namespace

int AuthorModule(const std::vector<std::string>& args) {
  Parsed p;
  std::string error;
  if (!Parse(args, {"--out", "--composite", "--idleset", "--blendspace", "--events"}, p, error)) return Usage(error);
  if (!p.positional.empty()) return Usage("unexpected '" + p.positional.front() + "' (sources are given by option)");
  const fs::path out = p.One("--out");
  if (out.empty()) return Usage("--out FILE is required");
  if (RefuseExisting(out)) return 1;

  engine::AssetStore store;
  Sources s;
  // Sources load before the event module is written, so a bad input leaves no events file behind.
  if (!LoadSources(store, p, s)) return 1;
  bool failed = false;
  ZuvEditor::EventNamingModule* events = WriteEventModule(store, SplitNames(p.One("--events")), out, failed);
  if (failed) return 1;
  auto* module = store.Create<ZuvEditor::AnimationModule>(out.stem().stem().string());
  module->SetOverrideEventModule(events);
  // front() needs at least one category: the code counts on a newly created module having one, and
  // adds all the composites to that first category.
  for (auto* composite : s.composites) module->CompositeCategories().front().Composites.emplace_back(composite);
  for (auto* set : s.idleSets) module->AnimationIdleSets().emplace_back(set);
  for (auto* space : s.blendSpaces) module->BlendSpaces().emplace_back(space);
  if (!Save(store, *module, out)) return 1;
  std::printf(
      "%s: animation module with %s\n", out.string().c_str(),
      ZuvEditor::SourcesText({&module->CompositeCategories(), &module->AnimationIdleSets(), &module->BlendSpaces()})
          .c_str());
  return 0;
}

int AuthorPreProcess(const std::vector<std::string>& args) {
  Parsed p;
  std::string error;
  if (!Parse(args, {"--model", "--out", "--module", "--composite", "--idleset", "--blendspace", "--events"}, p, error))
    return Usage(error);
  if (!p.positional.empty()) return Usage("unexpected '" + p.positional.front() + "' (sources are given by option)");
  if (p.One("--model").empty()) return Usage("--model AVATAR is required");
  const fs::path out = p.One("--out");
  if (out.empty()) return Usage("--out FILE is required");
  if (RefuseExisting(out)) return 1;

  engine::AssetStore store;
  engine::AvatarAsset* avatar = LoadAvatar(store, p.One("--model"));
  if (!avatar) return 1;
  Sources s;
  if (!LoadSources(store, p, s)) return 1;
  engine::Avatar rig;
  // The result is not tested because LoadAvatar has already built this rig successfully.
  avatar->GetAvatar(rig);
  // A rig that is not human only brings a warning; the asset is still built and saved with the
  // default joints.
  if (!rig.IsHuman())
    engine::Log::Warning(p.One("--model") + ": not a humanoid; the default matched joints are humanoid bones");

  auto* data = store.Create<ZuvEditor::ZuvPreProcessData>(out.stem().stem().string());
  data->SetPrefab(avatar);
  data->m_poseJoints = ZuvEditor::DefaultHumanoidPoseJoints(rig);
  data->m_trajectoryTimes = ZuvEditor::DefaultTrajectoryTimes();
  data->m_eventNames = SplitNames(p.One("--events"));
  for (auto* composite : s.composites) data->CompositeCategories().front().Composites.emplace_back(composite);
  for (auto* set : s.idleSets) data->AnimationIdleSets().emplace_back(set);
  for (auto* space : s.blendSpaces) data->BlendSpaces().emplace_back(space);
  // The call below gets a copy, so s.modules stays as loaded whatever is done with the list.
  std::vector<ZuvEditor::AnimationModule*> modules = s.modules;
  if (!modules.empty()) data->AddAnimationModules(&modules);
  if (!Save(store, *data, out)) return 1;

  std::string joints;
  for (const ZuvEditor::PoseJoint& joint : data->m_poseJoints)
    joints += (joints.empty() ? "" : ", ") +
              std::string(engine::HumanBodyBonesName(static_cast<engine::HumanBodyBones>(joint.BoneId)));
  std::string times;
  for (float t : data->m_trajectoryTimes) times += (times.empty() ? "" : ", ") + Number(t);
  std::printf("%s: pre-process asset on %s: joints %s; trajectory times %s s; pose interval %s s; %s; %zu modules\n",
              out.string().c_str(), avatar->GetName().c_str(), joints.c_str(), times.c_str(),
              Number(data->PoseInterval()).c_str(), ZuvEditor::SourcesText(data->OwnSources()).c_str(),
              data->AnimationModules().size());
  return 0;
}

}  // namespace zuv_tool
