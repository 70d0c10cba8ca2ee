// Writes the generated seed files of the fuzz targets: small clip and avatar assets from the
// synthetic humanoid (JSON and CBOR) and a tiny BVH and glTF. Run by hand after a format change:
//     build/fuzz/fuzz/make_seeds fuzz/corpus
// It writes into <dir>/clip_asset_fuzz, <dir>/avatar_asset_fuzz, <dir>/import_bvh_fuzz and
// <dir>/import_gltf_fuzz; the files are committed. Every seed stays under the 8 KiB input limit of
// scripts/run-fuzzers.sh.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/animation/avatar_asset.h"
#include "engine/animation/avatar_mask.h"
#include "engine/assets/asset_file.h"
#include "samples/synthetic/synthetic_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace fs = std::filesystem;

namespace {

// The first `frames` frames of the tracks of the named bones: a real clip, small enough to mutate.
std::unique_ptr<engine::AnimationClip> SmallClip(const char* name, int frames, bool rootMotion) {
  const auto full = engine::CreateSyntheticClip(name);
  auto clip = std::make_unique<engine::AnimationClip>(std::string(name) + "_small");
  clip->SetFrames(frames, full->GetFrameRate());
  clip->SetLooping(full->IsLooping());
  clip->SetHumanoid(full->IsHumanoid());
  for (const char* bone : {"Hips", "LeftUpperLeg", "LeftLowerLeg", "Spine"}) {
    const engine::BoneTrack* track = full->FindTrack(bone);
    if (!track) continue;
    engine::BoneTrack small;
    small.bone = track->bone;
    auto take = [frames](const auto& keys) {
      auto out = keys;
      if (out.size() > static_cast<size_t>(frames)) out.resize(static_cast<size_t>(frames));
      return out;
    };
    small.positions = take(track->positions);
    small.rotations = take(track->rotations);
    small.scales = take(track->scales);
    clip->SetTrack(std::move(small));
  }
  if (rootMotion && full->HasRootMotion()) {
    auto samples = full->RootMotionTrack();
    samples.resize(static_cast<size_t>(frames));
    clip->SetRootMotion(full->GetRootMotionBone(), std::move(samples));
  }
  engine::AnimationCurve curve;
  curve.AddKey(0.0f, 0.0f);
  curve.AddKey(clip->GetLength(), 1.0f);
  clip->SetCurve("weight", curve);
  return clip;
}

bool Save(const engine::Asset& asset, const fs::path& path) {
  if (!engine::SaveAssetFile(asset, path)) return false;
  std::printf("%s (%ju bytes)\n", path.string().c_str(), static_cast<uintmax_t>(fs::file_size(path)));
  return true;
}

bool SaveText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  std::printf("%s (%zu bytes)\n", path.string().c_str(), text.size());
  return true;
}

const char* kBvh = R"(HIERARCHY
ROOT Hips
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT LeftUpLeg
  {
    OFFSET 1 -1 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    End Site
    {
      OFFSET 0 -4 0
    }
  }
}
MOTION
Frames: 3
Frame Time: 0.1
0 10 0 0 0 0 0 0 0
0 10 1 0 5 0 10 0 0
0 10 2 0 10 0 20 0 0
)";

// Two nodes, a skin over them and a translation animation of the root; the buffer is embedded as a
// data URI (times 0, 0.5 then two vec3 translations).
const char* kGltf = R"({"asset":{"version":"2.0"},
"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"name":"Hips","children":[1],"translation":[0,1,0]},{"name":"Spine","translation":[0,0.2,0]}],
"skins":[{"joints":[0,1]}],
"buffers":[{"byteLength":32,"uri":"data:application/octet-stream;base64,AAAAAAAAAD8AAAAAAACAPwAAAAAAAAAAAACAP5qZmT4="}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24}],
"accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[0.5]},
             {"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"}],
"animations":[{"name":"Move","channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],
               "samplers":[{"input":0,"output":1,"interpolation":"LINEAR"}]}]}
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
    return 2;
  }
  engine::RegisterAnimationAssetTypes();
  const fs::path root = argv[1];
  const fs::path clips = root / "clip_asset_fuzz", avatars = root / "avatar_asset_fuzz";
  const fs::path bvh = root / "import_bvh_fuzz", gltf = root / "import_gltf_fuzz";
  for (const fs::path& dir : {clips, avatars, bvh, gltf}) fs::create_directories(dir);

  bool ok = true;
  const auto walk = SmallClip("walk_forward", 4, true);
  const auto turn = SmallClip("turn_left_90", 3, true);
  const auto idle = SmallClip("idle", 2, false);
  ok = ok && Save(*walk, clips / "walk.clip.json") && Save(*walk, clips / "walk.clip.cbor");
  ok = ok && Save(*turn, clips / "turn.clip.cbor") && Save(*idle, clips / "idle.clip.json");

  engine::AvatarAsset avatar("synthetic humanoid");
  avatar.SetAvatar(engine::CreateSyntheticHumanoid());
  ok = ok && Save(avatar, avatars / "humanoid.avatar.cbor");
  // Three bones keep the JSON seed small.
  engine::AvatarAsset legs("legs");
  legs.m_bones.assign(avatar.m_bones.begin(), avatar.m_bones.begin() + 3);
  for (int& index : legs.m_humanBones) index = index < 3 ? index : -1;
  ok = ok && Save(legs, avatars / "legs.avatar.json") && Save(legs, avatars / "legs.avatar.cbor");
  engine::AvatarMask mask("upper body");
  mask.SetHumanoidBodyPartActive(engine::AvatarMaskBodyPart::LeftLeg, false);
  mask.AddTransformPath("Hips/Spine", true);
  ok = ok && Save(mask, avatars / "upper.mask.json");

  ok = ok && SaveText(bvh / "generated_two_joints.bvh", kBvh) && SaveText(gltf / "generated_two_nodes.gltf", kGltf);
  return ok ? 0 : 1;
}
