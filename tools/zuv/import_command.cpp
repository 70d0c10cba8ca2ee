// zuv import FILE... --out DIR: skeletons and clips (BVH, glTF/GLB, FBX) to assets. Per input file it
// writes "<stem>.avatar.json" (skeleton and humanoid map) and one "<stem>@<clip>.clip.json" per
// animation (".clip.cbor" for large clips). A file that fails to import gives its one error line and
// the command carries on with the others; the exit code is then 1.
//
// Output names never collide and nothing is lost:
// - two inputs whose outputs would share names (a/walk.bvh and b/walk.bvh, walk.bvh and walk.fbx;
//   compared without case, as some file systems do) stop the command before anything is written;
// - clip names that clean to one file name ("Walk.1", "Walk 1") get "_2", "_3", ... in file order,
//   with a warning line;
// - a re-import replaces its assets in place and keeps their ids (read from the files it replaces),
//   and removes a clip's copy in the other format (".clip.cbor" beside a new ".clip.json");
// - nothing else in the folder is touched; a file at an output name that is not an asset of the
//   expected type is never overwritten.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/animation/avatar_asset.h"
#include "engine/assets/asset_file.h"
#include "engine/core/log.h"
#include "engine/import/clip_importer.h"
#include "engine/import/humanoid_mapping.h"
#include "tools/zuv/command.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: zuv import FILE... --out DIR [--scale METRES_PER_UNIT] [--mapping FILE.json] [--root BONE] [--loop]\n"
    "                  [--no-root-motion]\n";

// The options and notes that `zuv import --help` and `zuv --help` print (registered below).
constexpr const char* kOptions =
    "  FILE...             input files (.bvh, .gltf, .glb, .fbx)\n"
    "  --out DIR           output folder (created when missing)\n"
    "  --scale S           metres per file unit, 1e-6 to 1e6 (default 1; CMU BVH and FBX takes: 0.0564)\n"
    "  --mapping F.json    humanoid mapping and settings: {\"bones\": {\"Hips\": \"pelvis\", ...},\n"
    "                      \"unitScale\": 0.0564, \"rootBone\": \"pelvis\", \"loop\": true,\n"
    "                      \"unitScaleByNamePrefix\": {\"131_\": 0.0564}} (every key optional)\n"
    "  --root BONE         root-motion bone (name or path; default: the hips, else the first root)\n"
    "  --loop              mark every clip as looping\n"
    "  --no-root-motion    keep the root's motion in the pose\n"
    "\n"
    "Writes <stem>.avatar.json and <stem>@<clip>.clip.json (.clip.cbor for large clips) per input.\n"
    "Inputs whose outputs would share names stop the import before anything is written; clip names\n"
    "that clean to one file name get _2, _3, ... A re-import replaces its files in place, keeps their\n"
    "asset ids and removes a clip's copy in the other format; nothing else in DIR is touched.";

// Clips with more keys than this are written as CBOR.
constexpr size_t kJsonKeyLimit = 20000;

std::string FileSafe(const std::string& name) {
  std::string out;
  for (char c : name) out.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_');
  return out.empty() ? "clip" : out;
}

std::string Folded(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Writes beside the target and renames over it, so that a failed write leaves the old file whole.
// Returns "" or the fault with its reason ("cannot write file X: Permission denied").
std::string WriteOutput(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::path temporary = path;
  temporary += ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot write file " + path.string() + ": " + std::strerror(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      return "cannot write file " + path.string() + ": " + why;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temporary.c_str());
    return "cannot write file " + path.string() + ": " + why;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temporary.c_str());
    return "cannot replace file " + path.string() + ": " + why;
  }
  return {};
}

// The id of the asset already at `path` (a re-import keeps it), kNoAssetId when there is none, or
// nullopt with `fault` set when something is there that this import must not replace.
std::optional<engine::AssetId> ExistingAssetId(const fs::path& path, const char* type, std::string& fault) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return engine::kNoAssetId;
  if (!fs::is_regular_file(status)) {
    fault = path.string() + ": exists and is not a regular file; not replaced";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  std::unique_ptr<engine::Asset> asset;
  if (engine::ReadFileBytes(path, bytes, error))
    asset = engine::ReadAssetBytes(bytes, engine::DetectAssetFormat(path, bytes), error);
  if (!asset) {
    fault = path.string() + ": exists and is not a readable asset (" + error + "); not replaced";
    return std::nullopt;
  }
  if (std::strcmp(asset->GetTypeName(), type) != 0) {
    fault = path.string() + ": exists and holds a " + asset->GetTypeName() + " asset, not " + type + "; not replaced";
    return std::nullopt;
  }
  return asset->GetAssetId();
}

struct PlannedFile {
  fs::path path;
  fs::path staleTwin;  // the same asset in the other format, removed once this one is written
  std::vector<uint8_t> bytes;
};

// Writes one input's assets, or nothing when any output name is taken by something else. Returns
// "" or the first fault.
// The clips get the ids they keep.
std::string WriteImport(const std::string& input, engine::ImportResult& result, const fs::path& outDir) {
  const std::string stem = fs::path(input).stem().string();
  std::vector<PlannedFile> files;
  std::string fault;

  engine::AvatarAsset avatar(stem);
  avatar.SetAvatar(result.avatar);
  PlannedFile avatarFile{outDir / (stem + ".avatar.json"), {}, {}};
  const auto avatarId = ExistingAssetId(avatarFile.path, "Avatar", fault);
  if (!avatarId) return fault;
  if (*avatarId != engine::kNoAssetId) avatar.SetAssetId(*avatarId);
  std::string error;
  if (!engine::WriteAssetBytes(avatar, engine::EAssetFormat::Json, avatarFile.bytes, error))
    return avatarFile.path.string() + ": " + error;
  files.push_back(std::move(avatarFile));

  std::map<std::string, std::string> clipOfFileName;  // folded file name -> clip name that took it
  for (const auto& clip : result.clips) {
    size_t keys = 0;
    for (const auto& track : clip->Tracks())
      keys += track.positions.size() + track.rotations.size() + track.scales.size();
    const bool cbor = keys > kJsonKeyLimit;
    const char* extension = cbor ? ".clip.cbor" : ".clip.json";
    const std::string clean = FileSafe(clip->GetName());
    std::string name = clean;
    for (int k = 2; clipOfFileName.count(Folded(name)); ++k) name = clean + "_" + std::to_string(k);
    if (name != clean)
      engine::Log::Warning(input + ": clips '" + clipOfFileName[Folded(clean)] + "' and '" + clip->GetName() +
                           "' clean to the same file name; '" + clip->GetName() + "' is written as " + stem + "@" +
                           name + extension);
    clipOfFileName[Folded(name)] = clip->GetName();

    const fs::path base = outDir / (stem + "@" + name);
    PlannedFile file{
        fs::path(base.string() + extension), fs::path(base.string() + (cbor ? ".clip.json" : ".clip.cbor")), {}};
    const auto id = ExistingAssetId(file.path, "AnimationClip", fault);
    if (!id) return fault;
    const auto twinId = ExistingAssetId(file.staleTwin, "AnimationClip", fault);
    if (!twinId) return fault;
    if (*twinId == engine::kNoAssetId) file.staleTwin.clear();
    if (*id != engine::kNoAssetId)
      clip->SetAssetId(*id);
    else if (*twinId != engine::kNoAssetId)
      clip->SetAssetId(*twinId);
    if (!engine::WriteAssetBytes(*clip, cbor ? engine::EAssetFormat::Cbor : engine::EAssetFormat::Json, file.bytes,
                                 error))
      return file.path.string() + ": " + error;
    files.push_back(std::move(file));
  }

  for (const PlannedFile& file : files) {
    fault = WriteOutput(file.path, file.bytes);
    if (!fault.empty()) return fault;
  }
  for (const PlannedFile& file : files) {
    std::error_code ec;
    if (!file.staleTwin.empty() && !fs::remove(file.staleTwin, ec) && ec)
      engine::Log::Warning(file.staleTwin.string() + ": cannot remove the old copy: " + ec.message());
  }
  return {};
}

// Inputs whose outputs would share names, found before anything is written. Files given twice are
// imported once.
bool PlanInputs(std::vector<std::string>& inputs, const std::string& outDir) {
  std::vector<std::string> kept;
  std::map<std::string, std::string> inputOfStem;  // folded stem -> first input with it
  bool ok = true;
  for (const std::string& input : inputs) {
    const std::string stem = Folded(fs::path(input).stem().string());
    const auto it = inputOfStem.find(stem);
    if (it == inputOfStem.end()) {
      inputOfStem[stem] = input;
      kept.push_back(input);
      continue;
    }
    std::error_code ec;
    if (fs::equivalent(it->second, input, ec)) {
      engine::Log::Warning(input + ": the same file as " + it->second + "; imported once");
      continue;
    }
    engine::Log::Error(it->second + " and " + input + " would both write " + fs::path(input).stem().string() +
                       ".avatar.json and their clips in " + outDir +
                       "; nothing written (rename one, or import them into separate folders)");
    ok = false;
  }
  inputs = std::move(kept);
  return ok;
}

int RunImport(const zuv_tool::Args& args) {
  engine::RegisterAnimationAssetTypes();
  std::vector<std::string> inputs;
  std::string outDir, mapping;
  engine::ImportOptions options;
  bool scaleGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const char* option) -> const std::string* {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "zuv import: %s needs a value\n%s", option, kUsage);
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::printf("%s\n%s\n", kUsage, kOptions);
      return 0;
    } else if (arg == "--out") {
      const std::string* v = value("--out");
      if (!v) return 2;
      outDir = *v;
    } else if (arg == "--scale") {
      const std::string* v = value("--scale");
      if (!v) return 2;
      char* end = nullptr;
      const double scale = std::strtod(v->c_str(), &end);
      if (end == v->c_str() || *end != '\0') {
        std::fprintf(stderr, "zuv import: --scale %s: not a number\n", v->c_str());
        return 2;
      }
      const std::string fault = engine::UnitScaleFault(scale);
      if (!fault.empty()) {
        std::fprintf(stderr, "zuv import: --scale %s: %s\n", v->c_str(), fault.c_str());
        return 2;
      }
      options.unitScale = static_cast<float>(scale);
      scaleGiven = true;
    } else if (arg == "--mapping") {
      const std::string* v = value("--mapping");
      if (!v) return 2;
      mapping = *v;
    } else if (arg == "--root") {
      const std::string* v = value("--root");
      if (!v) return 2;
      options.rootMotionBone = *v;
    } else if (arg == "--loop") {
      options.loop = true;
    } else if (arg == "--no-root-motion") {
      options.extractRootMotion = false;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "zuv import: unknown option '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty() || outDir.empty()) {
    std::fprintf(stderr, "zuv import: %s\n%s", inputs.empty() ? "no input files" : "no --out folder", kUsage);
    return 2;
  }
  if (!mapping.empty()) {
    const engine::ImportOptions commandLine = options;
    if (!engine::LoadImportMappingFile(mapping, options)) return 1;
    // The command line wins over the mapping file.
    if (scaleGiven) {
      options.unitScale = commandLine.unitScale;
      options.unitScaleByNamePrefix.clear();
    }
    if (!commandLine.rootMotionBone.empty()) options.rootMotionBone = commandLine.rootMotionBone;
    if (commandLine.loop) options.loop = true;
  }
  if (!PlanInputs(inputs, outDir)) return 1;
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (!fs::is_directory(outDir)) {
    engine::Log::Error(outDir + ": cannot create the output folder" + (ec ? ": " + ec.message() : std::string()));
    return 1;
  }

  int failures = 0;
  for (const std::string& input : inputs) {
    engine::ImportResult result;
    if (!engine::ImportAnimationFile(input, options, result)) {
      ++failures;
      continue;
    }
    const std::string fault = WriteImport(input, result, outDir);
    if (!fault.empty()) {
      engine::Log::Error(fault);
      ++failures;
      continue;
    }
    const engine::Skeleton& skeleton = result.avatar.GetSkeleton();
    std::string kind = "humanoid";
    if (!result.avatar.IsHuman()) {
      kind = "generic; missing required bones:";
      for (engine::HumanBodyBones bone : engine::MissingRequiredHumanBones(result.avatar.GetHumanBoneMap()))
        kind += std::string(kind.back() == ':' ? " " : ", ") + engine::HumanBodyBonesName(bone);
    }
    const size_t written = result.clips.size();
    std::printf("%s: %d bones (%s), %zu clip%s -> %s\n", input.c_str(), skeleton.BoneCount(), kind.c_str(), written,
                written == 1 ? "" : "s", outDir.c_str());
    for (const auto& clip : result.clips) {
      const glm::vec3 d = clip->GetRootDisplacement();
      std::printf("  %s: %.3f s, %d frames at %g fps%s, root displacement %.3f m\n", clip->GetName().c_str(),
                  static_cast<double>(clip->GetLength()), clip->FrameCount(), static_cast<double>(clip->GetFrameRate()),
                  clip->IsLooping() ? ", looping" : "", static_cast<double>(glm::length(d)));
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

ZUV_COMMAND("import", "import FILE... --out DIR [--scale S] [--mapping F] [--root BONE] [--loop] [--no-root-motion]",
            "skeletons and clips (BVH, glTF, FBX) to assets", RunImport);
ZUV_COMMAND_OPTIONS("import", kOptions);
