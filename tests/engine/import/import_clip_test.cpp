// Import of skeletons and clips: a small BVH written here, hostile files, mapping files, and (when
// the shared data folder exists) the real motion-capture clips.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/animation/pose.h"
#include "engine/core/log.h"
#include "engine/import/clip_importer.h"
#include "tests/engine/import/import_test_files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch folder. The process id and the test name are both in the
// folder's name, so tests running at the same time in separate processes do not overwrite each
// other's files.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("zuv_import_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, so a failed cleanup
    // cannot fail a test that has passed.
    fs::remove_all(m_dir, ec);
  }
  // Writes the text byte for byte, replacing any file of that name. Binary mode matters for the
  // damaged and binary inputs, which hold zero bytes. The stream is a temporary, so it is flushed
  // and closed at the end of its statement and the importer sees the complete file.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = m_dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path m_dir;
};

// Hips (6 channels) with two legs and a spine; the hips walk 1 unit per frame along +z.
std::string SmallBvh(int frames, const std::string& firstValue = "0") {
  // Depth-first order fixes the bone indices used below: Hips 0, LeftUpLeg 1, LeftLeg 2, LeftFoot
  // 3, Spine 4. A frame has 6 + 4 * 3 = 18 values.
  std::string text =
      "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
      "Yrotation\n"
      "  JOINT LeftUpLeg\n  {\n    OFFSET -1 0 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "    JOINT LeftLeg\n    {\n      OFFSET 0 -4 0\n      CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "      JOINT LeftFoot\n      {\n        OFFSET 0 -4 0\n        CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "        End Site\n        {\n          OFFSET 0 -1 1\n        }\n      }\n    }\n  }\n"
      "  JOINT Spine\n  {\n    OFFSET 0 2 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "    End Site\n    {\n      OFFSET 0 2 0\n    }\n  }\n}\n";
  // A frame time of 0.1 gives 10 frames per second. The declared frame count is the number of rows
  // written, so only the callers' edits make the two disagree.
  text += "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.1\n";
  // firstValue replaces the x of the hips in frame 0 alone, which lets a caller plant one bad
  // token. The knee angle is the second of its three channels because Xrotation is listed second.
  for (int f = 0; f < frames; ++f) {
    // Hips: x y z, rz rx ry; the left knee bends 10 degrees per frame about x.
    text += (f == 0 ? firstValue : "0") + " 9 " + std::to_string(f) + " 0 0 0  0 0 0  0 " + std::to_string(10 * f) +
            " 0  0 0 0  0 0 0\n";
  }
  return text;
}

TEST_F(ImportTest, SmallBvhGivesSkeletonClipAndRootMotion) {
  ImportOptions options;
  options.unitScale = 0.1f;
  ImportResult result;
  // Created before the import so that its messages can be counted here and printed if the import
  // fails.
  LogCapture log;
  ASSERT_TRUE(ImportAnimationFile(Write("walk.bvh", SmallBvh(5)), options, result))
      << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  const Skeleton& skeleton = result.avatar.GetSkeleton();
  ASSERT_EQ(skeleton.BoneCount(), 5);  // end sites are not bones
  EXPECT_EQ(skeleton.GetPath(3), "Hips/LeftUpLeg/LeftLeg/LeftFoot");
  // The file's offset of -4 times the unit scale 0.1 gives -0.4.
  EXPECT_NEAR(skeleton.GetBone(2).localPosition.y, -0.4f, 1e-6f);  // unit scale applied to the bind pose
  EXPECT_EQ(result.avatar.GetBoneIndex(HumanBodyBones::Hips), 0);
  EXPECT_EQ(result.avatar.GetBoneIndex(HumanBodyBones::LeftFoot), 3);
  EXPECT_EQ(result.avatar.GetBoneIndex(HumanBodyBones::LeftUpperLeg), 1);
  EXPECT_EQ(result.avatar.GetBoneIndex(HumanBodyBones::Spine), 4);
  EXPECT_FALSE(result.avatar.IsHuman());  // no arms, no head

  ASSERT_EQ(result.clips.size(), 1u);
  const AnimationClip& clip = *result.clips[0];
  EXPECT_EQ(clip.FrameCount(), 5);
  EXPECT_FLOAT_EQ(clip.GetFrameRate(), 10.0f);
  // Five frames enclose four intervals of 0.1 seconds, so the length is 0.4 and not 0.5.
  EXPECT_NEAR(clip.GetLength(), 0.4f, 1e-6f);
  EXPECT_EQ(clip.GetRootMotionBone(), "Hips");
  // 4 frames of 1 unit (0.1 m) along +z went to root motion; the hips kept their height only.
  EXPECT_NEAR(clip.GetRootDisplacement().z, 0.4f, 1e-5f);
  EXPECT_NEAR(clip.GetRootDisplacement().x, 0.0f, 1e-5f);
  Pose pose;
  // 0.4 is exactly the end of the clip, so this reads the last frame and must not wrap round to
  // the start.
  clip.SampleLocal(skeleton, 0.4f, pose);
  EXPECT_NEAR(pose.local[0].position.z, 0.0f, 1e-5f);
  // The height of 9 units becomes 0.9 after scaling; it stays in the pose while the travel along z
  // has moved to the root motion.
  EXPECT_NEAR(pose.local[0].position.y, 0.9f, 1e-5f);
  // The knee's 40 degrees about x at the last frame, half way (35) between frames 3 and 4.
  const glm::quat expected = glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0));
  // The absolute value accepts either sign of the quaternion, since both describe the same
  // rotation.
  EXPECT_GT(std::fabs(glm::dot(pose.local[2].rotation, expected)), 1.0f - 1e-6f);
  // 0.35 seconds is frame 3.5, half way between 30 and 40 degrees.
  clip.SampleLocal(skeleton, 0.35f, pose);
  EXPECT_GT(std::fabs(glm::dot(pose.local[2].rotation, glm::angleAxis(glm::radians(35.0f), glm::vec3(1, 0, 0)))),
            1.0f - 1e-6f);
}

// Broken or hostile files: exactly one error line naming the file and the fault, and no result.
TEST_F(ImportTest, BadFilesGiveOneErrorLineAndNoResult) {
  std::string deep = "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\n";
  // The 300 joints are never closed, so the text is also cut short. The depth error has to come
  // first, as soon as level 256 is passed.
  for (int i = 0; i < 300; ++i) deep += "JOINT J" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 0\n";
  // Each fault is the start of the expected message, so it may stop before a detail that depends
  // on the input, such as how many values were found. 1e999 is well-formed text but too large for
  // a double, so it belongs with the non-finite values. A single frame parses, yet it spans no
  // time and is refused later with a different message from the file that has no frames.
  const struct Case {
    const char* file;
    std::string text;
    const char* fault;
  } cases[] = {
      {"truncated.bvh", SmallBvh(5).substr(0, SmallBvh(5).size() - 40),
       "truncated motion data: 5 frames of 18 channels need 90 values, found "},
      {"nan.bvh", SmallBvh(3, "nan"), "non-finite channel value in frame 0"},
      {"inf.bvh", SmallBvh(3, "1e999"), "non-finite channel value in frame 0"},
      {"garbage.bvh", SmallBvh(3, "x1"), "bad channel value 'x1' in frame 0"},
      {"noframes.bvh", SmallBvh(0), "zero-length clip (no frames)"},
      {"oneframe.bvh", SmallBvh(1), "animation 'Motion' has zero length"},
      {"nomotion.bvh", SmallBvh(2).substr(0, SmallBvh(2).find("MOTION")), "truncated file: no MOTION section"},
      {"braces.bvh", "HIERARCHY\nROOT Hips\n{\n}\n}\nMOTION\n", "unbalanced braces in the hierarchy"},
      {"deep.bvh", deep, "hierarchy deeper than 256 levels"},
      {"text.bvh", "hello", "not a BVH file (no HIERARCHY)"},
      {"channel.bvh", "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 1 Wrotation\n}\n",
       "unknown channel 'Wrotation' in joint 'Hips'"},
      {"offset.bvh", "HIERARCHY\nROOT Hips\n{\nOFFSET 0 nan 0\n}\n", "non-finite offset in joint 'Hips'"},
      {"cut.bvh", "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nJOINT Spine\n{\n",
       "truncated file: the hierarchy ends inside joint 'Spine'"},
      {"word.bvh", "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nBONE Spine\n}\n", "unexpected 'BONE' in joint 'Hips'"},
      {"empty.bvh", "", "file is empty"},
      {"clip.txt", "HIERARCHY", "unsupported file type '.txt' (expected .bvh, .gltf, .glb or .fbx)"},
      {"cycle.gltf", R"({"asset":{"version":"2.0"},"nodes":[{"children":[1]},{"children":[0]}]})",
       "node hierarchy has a cycle (through node 0)"},
      {"self.gltf", R"({"asset":{"version":"2.0"},"nodes":[{"children":[0]}]})",
       "node hierarchy has a cycle (node 0 is its own child)"},
      {"range.gltf", R"({"asset":{"version":"2.0"},"nodes":[{"children":[7]}]})",
       "glTF node 0 has a child out of range"},
      {"broken.gltf", R"({"asset":)", "glTF JSON does not parse"},
      // Animations the parser would read without bounds checks (a fuzzer found the first one).
      {"noview.gltf",
       R"({"asset":{"version":"2.0"},"accessors":[{"componentType":5126,"count":2,"type":"SCALAR"}],)"
       R"("animations":[{"channels":[],"samplers":[{"input":0,"output":0}]}]})",
       "glTF accessor 0 has no 'bufferView'"},
      {"notarget.gltf",
       R"({"asset":{"version":"2.0"},"nodes":[{}],"buffers":[{"byteLength":8}],"bufferViews":[{"buffer":0}],)"
       R"("accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR"}],)"
       R"("animations":[{"channels":[{"sampler":0}],"samplers":[{"input":0,"output":0}]}]})",
       "glTF animation 0 channel 0 has no target"},
      {"farnode.gltf",
       R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":8}],"bufferViews":[{"buffer":0}],)"
       R"("accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR"}],)"
       R"("animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],)"
       R"("samplers":[{"input":0,"output":0}]}]})",
       "glTF animation 0 channel 0 target 'node' is out of range"},
      {"farsampler.gltf",
       R"({"asset":{"version":"2.0"},"nodes":[{}],"animations":[{"channels":[{"sampler":3}],"samplers":[]}]})",
       "glTF animation 0 channel 0 'sampler' is out of range"},
      {"short.glb", "glTF", "not a GLB file (bad header)"},
      {"fake.fbx", "not really", "not an FBX file"},
  };
  for (const Case& c : cases) {
    const fs::path path = Write(c.file, c.text);
    // A fresh capture and a fresh result for each case keep one file's messages and data from
    // being counted against the next.
    LogCapture log;
    ImportResult result;
    EXPECT_FALSE(ImportAnimationFile(path, ImportOptions{}, result)) << c.file;
    // The assert stops the test when the count is wrong, because the checks after it read the
    // first line.
    ASSERT_EQ(log.Lines().size(), 1u) << c.file << ": " << ::testing::PrintToString(log.Texts());
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    // rfind with position 0 can only match at the start, so this is a prefix test: the path, a
    // colon and the fault, with any further detail allowed after them.
    EXPECT_EQ(log.Lines()[0].text.rfind(path.string() + ": " + c.fault, 0), 0u) << log.Lines()[0].text;
    // A refusal must leave neither clips nor a usable avatar behind, even if the hierarchy was
    // read before the fault was found.
    EXPECT_TRUE(result.clips.empty()) << c.file;
    EXPECT_FALSE(result.avatar.IsValid()) << c.file;
  }
  LogCapture log;
  ImportResult result;
  EXPECT_FALSE(ImportAnimationFile(m_dir / "missing.bvh", ImportOptions{}, result));
  // Here the whole line is compared, since the reason for a failed open has no part that varies.
  EXPECT_EQ(log.Texts(), std::vector<std::string>{(m_dir / "missing.bvh").string() +
                                                  ": cannot open file: No such file or directory"});
}

// Damaged copies of a good file (cut short anywhere, or with bytes overwritten): each import either
// succeeds with a valid result or fails with exactly one error line; never a crash.
TEST_F(ImportTest, DamagedFilesNeverCrash) {
  const std::string good = SmallBvh(6);
  // The seed is fixed, so a failing round damages the same bytes on the next run and can be
  // reproduced from its number.
  uint32_t seed = 12345;
  // A small linear generator that returns a value from 0 to n - 1, so n must not be 0. The low 8
  // bits are dropped because they repeat quickly in a generator that wraps at a power of two.
  auto random = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // Characters with a meaning in the format, plus a letter and a zero byte, so that the damage
  // tends to reach the parser's branches. They are single chars, so sizeof below is also their
  // number.
  const char replacements[] = {'{', '}', '-', '9', ' ', '\n', 'e', '.', 'x', '\0'};
  for (int i = 0; i < 160; ++i) {
    std::string text = good;
    // Even rounds cut the text to a random shorter length, which may be 0. Odd rounds keep the
    // length and overwrite up to three bytes, as the same position can be drawn twice.
    if (i % 2 == 0) {
      text.resize(random(static_cast<uint32_t>(good.size())));
    } else {
      for (int k = 0; k < 3; ++k)
        text[random(static_cast<uint32_t>(text.size()))] = replacements[random(sizeof replacements)];
    }
    const fs::path path = Write("damaged.bvh", text);
    LogCapture log;
    ImportResult result;
    if (ImportAnimationFile(path, ImportOptions{}, result)) {
      // An import that succeeds must not have logged an error, and what it returns still has to
      // pass its own validation: damage may change values, but not leave broken structures.
      EXPECT_EQ(log.Count(LogLevel::Error), 0);
      std::string error;
      ASSERT_FALSE(result.clips.empty());
      EXPECT_TRUE(result.clips[0]->Validate(&error)) << error;
      EXPECT_TRUE(result.avatar.GetSkeleton().Validate(&error)) << error;
    } else {
      EXPECT_EQ(log.Lines().size(), 1u) << i << ": " << ::testing::PrintToString(log.Texts());
      EXPECT_TRUE(result.clips.empty());
    }
  }
}

TEST_F(ImportTest, MappingFileOverridesTheAutomaticMapAndReportsMissingBones) {
  const fs::path bvh = Write("rig.bvh", SmallBvh(3));
  ImportOptions options;
  // The one trunk bone is given to Chest, so Spine has to be cleared in the same mapping; one bone
  // may not stand for two human bones.
  ASSERT_TRUE(LoadImportMappingFile(Write("map.json", R"({"bones": {"Chest": "Spine", "Spine": ""}, "unitScale": 0.5,
      "rootBone": "Hips", "loop": true})"),
                                    options));
  EXPECT_FLOAT_EQ(options.unitScale, 0.5f);
  EXPECT_TRUE(options.loop);
  ImportResult result;
  ASSERT_TRUE(ImportAnimationFile(bvh, options, result));
  // Index 4 is still the file's Spine bone. The mapping changes which human bone it stands for and
  // leaves the skeleton alone.
  EXPECT_EQ(result.avatar.GetBoneIndex(HumanBodyBones::Chest), 4);
  EXPECT_EQ(result.avatar.GetBoneIndex(HumanBodyBones::Spine), -1);
  EXPECT_TRUE(result.clips[0]->IsLooping());
  // -4 times the scale of 0.5 read from the mapping file.
  EXPECT_NEAR(result.avatar.GetSkeleton().GetBone(2).localPosition.y, -2.0f, 1e-6f);

  // A mapping to a bone the file lacks fails the import with one line.
  ImportOptions wrong;
  wrong.humanMapping = {{"Head", "Skull"}};
  LogCapture log;
  EXPECT_FALSE(ImportAnimationFile(bvh, wrong, result));
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>{bvh.string() + ": mapping: bone 'Skull' for Head is not in the skeleton"});
  // Drops the line from the failed import, so that the comparison below sees only the two mapping
  // file errors.
  log.Clear();
  ImportOptions before;
  EXPECT_FALSE(LoadImportMappingFile(Write("bad.json", R"({"bones": {"Tail": "Spine"}})"), before));
  EXPECT_FALSE(LoadImportMappingFile(Write("bad2.json", R"({"unitScale": -1})"), before));
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{(m_dir / "bad.json").string() + ": unknown humanoid bone 'Tail'",
                                      (m_dir / "bad2.json").string() + ": 'unitScale' -1: must be a positive number"}));
  // Neither rejected mapping file may have changed the options, so the scale is still its default
  // of 1.
  EXPECT_FLOAT_EQ(before.unitScale, 1.0f);

  // Units from the file name only when the mapping file asks for it.
  ImportOptions byName;
  // The imported file is called rig.bvh, so the prefix "rig" applies and the knee's offset becomes
  // -4 * 0.25 = -1.
  ASSERT_TRUE(LoadImportMappingFile(Write("units.json", R"({"unitScaleByNamePrefix": {"rig": 0.25}})"), byName));
  ASSERT_TRUE(ImportAnimationFile(bvh, byName, result));
  EXPECT_NEAR(result.avatar.GetSkeleton().GetBone(2).localPosition.y, -1.0f, 1e-6f);
}

// Exactly one Error line "<file>: <fault...>" and no result.
void ExpectRefused(const fs::path& path, const std::string& fault, const ImportOptions& options = {}) {
  LogCapture log;
  ImportResult result;
  EXPECT_FALSE(ImportAnimationFile(path, options, result)) << path;
  ASSERT_EQ(log.Lines().size(), 1u) << path << ": " << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_EQ(log.Lines()[0].text.rfind(path.string() + ": " + fault, 0), 0u) << log.Lines()[0].text;
  EXPECT_TRUE(result.clips.empty());
}

using ImportTestFiles::AsciiFbx;
using ImportTestFiles::BinaryFbx;
using ImportTestFiles::FbxShape;

TEST_F(ImportTest, SmallAsciiFbxImports) {
  ImportResult result;
  LogCapture log;
  // This unedited text must import without trouble; the refusals below are made by changing one
  // thing in it, so their errors can be put down to that change.
  ASSERT_TRUE(ImportAnimationFile(Write("take.fbx", AsciiFbx()), ImportOptions{}, result))
      << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(result.avatar.GetSkeleton().BoneCount(), 1);
  ASSERT_EQ(result.clips.size(), 1u);
  EXPECT_EQ(result.clips[0]->GetName(), "Take1");
  EXPECT_NEAR(result.clips[0]->GetLength(), 1.0f, 1e-5f);
}

// FBX files that crash or abort the parser (deep scopes, deep or cyclic object hierarchies, times it
// cannot place, a model property holding a time, counts the file cannot hold) are refused by the
// scan before it runs.
TEST_F(ImportTest, HostileFbxIsRefusedBeforeTheParserSeesIt) {
  // Applies one edit to a default shape, so that each row states just what sets its file apart
  // from the importable one.
  const auto shape = [](auto edit) {
    FbxShape s;
    edit(s);
    return s;
  };
  // The limit in the time message is 86400 seconds at 46186158000 ticks per second, which makes
  // 3990484051200000. The open scope comes from cutting off the last two characters. The message
  // for the large array stops before the file size, which depends on the generated text.
  const struct {
    const char* file;
    std::string text;
    const char* fault;
  } ascii[] = {
      {"nested.fbx", AsciiFbx(shape([](FbxShape& s) { s.nestedScopes = 10000; })),
       "FBX scopes nested deeper than 256 levels"},
      {"time.fbx", AsciiFbx(shape([](FbxShape& s) { s.keyTime = INT64_MAX; })),
       "FBX time 9223372036854775807 is more than a day (3990484051200000 ticks) from zero"},
      {"chain.fbx", AsciiFbx(shape([](FbxShape& s) { s.modelChain = 10000; })),
       "FBX object hierarchy deeper than 264 levels"},
      {"cycle.fbx", AsciiFbx(shape([](FbxShape& s) {
         s.modelChain = 3;
         s.cycle = true;
       })),
       "FBX object hierarchy has a cycle"},
      {"count.fbx", AsciiFbx(shape([](FbxShape& s) { s.arrayCount = "99999999999"; })),
       "FBX array of 99999999999 values cannot fit in a file of "},
      {"open.fbx", AsciiFbx().substr(0, AsciiFbx().size() - 2), "truncated FBX file: 1 scopes left open"},
  };
  for (const auto& c : ascii) ExpectRefused(Write(c.file, c.text), c.fault);
  // The key time alone (the take's stop time is sane).
  std::string keyOnly = AsciiFbx();
  // The 16 characters replaced are the searched text itself. If the generated file stopped
  // containing it, find would return npos and replace would throw, so the test could not quietly
  // run on an unedited file.
  keyOnly.replace(keyOnly.find("a: 0,46186158000"), 16, "a: 0,-9223372036854775807");
  ExpectRefused(Write("key.fbx", keyOnly), "FBX key time -9223372036854775807 is more than a day");
  // A sane time, but as a property of the model (a fuzzer's find: the reader aborted).
  std::string modelTime = AsciiFbx();
  // The replaced version line is 15 characters long. The new block puts a time of one second on
  // the model, well inside the day limit, so the refusal is about its type and not its size.
  modelTime.replace(modelTime.find("\t\tVersion: 232\n"), 15,
                    "\t\tProperties70:  {\n\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\",46186158000\n\t\t}\n");
  ExpectRefused(Write("modeltime.fbx", modelTime),
                "FBX model property 'LocalStop' is a time (KTime), which the FBX reader cannot convert");

  // Binary: nesting, key times, an array whose count its bytes cannot hold, a record that ends
  // outside the file.
  BinaryFbx::Record deep = BinaryFbx::Make("N");
  for (int i = 0; i < 10000; ++i) {
    BinaryFbx::Record outer = BinaryFbx::Make("N");
    outer.children.push_back(std::move(deep));
    deep = std::move(outer);
  }
  BinaryFbx::Record keys = BinaryFbx::Make("KeyTime");
  // The count is passed separately from the values. Here they agree, and the fault is the second
  // key's time.
  BinaryFbx::AddLongArray(keys, 2, {0, INT64_MAX});
  BinaryFbx::Record curve = BinaryFbx::Make("AnimationCurve");
  curve.children.push_back(keys);
  BinaryFbx::Record objects = BinaryFbx::Make("Objects");
  objects.children.push_back(curve);
  BinaryFbx::Record counted = BinaryFbx::Make("KeyTime");
  // Declares 0x80000000 = 2147483648 values but stores one of 8 bytes, which is where both numbers
  // in the expected message come from.
  BinaryFbx::AddLongArray(counted, 0x80000000u, {0});
  BinaryFbx::Record stop = BinaryFbx::Make("P");
  for (const char* s : {"LocalStop", "KTime", "Time", ""}) BinaryFbx::AddString(stop, s);
  // This record goes into the file at the top level, not under a model, so its value is judged by
  // the day limit. A large negative time is refused like a large positive one.
  BinaryFbx::AddLong(stop, -INT64_MAX);
  BinaryFbx::Record modelStop = BinaryFbx::Make("P");
  for (const char* s : {"LocalStop", "KTime", "Time", ""}) BinaryFbx::AddString(modelStop, s);
  // The same property with a value of one second. Only its place below a Model record makes it
  // refused.
  BinaryFbx::AddLong(modelStop, 46186158000);
  BinaryFbx::Record modelProperties = BinaryFbx::Make("Properties70");
  modelProperties.children.push_back(modelStop);
  BinaryFbx::Record model = BinaryFbx::Make("Model");
  model.children.push_back(modelProperties);
  BinaryFbx::Record modelObjects = BinaryFbx::Make("Objects");
  modelObjects.children.push_back(model);
  std::string outside = BinaryFbx::File({BinaryFbx::Make("FBXHeaderExtension")});
  outside[27] = '\x7f';  // the first record's end offset, now past the end of the file
  // The bytes are kept as std::string because they contain zeros. The short header is built with
  // an explicit length of 22 for the same reason: a plain literal would end at its zero byte.
  const struct {
    const char* file;
    std::string bytes;
    const char* fault;
  } binary[] = {
      {"bnested.fbx", BinaryFbx::File({deep}), "FBX scopes nested deeper than 256 levels"},
      {"bkeys.fbx", BinaryFbx::File({objects}), "FBX key time 9223372036854775807 is more than a day"},
      {"bcount.fbx", BinaryFbx::File({counted}), "FBX array in 'KeyTime' has 2147483648 values in 8 bytes"},
      {"bstop.fbx", BinaryFbx::File({stop}), "FBX time -9223372036854775807 is more than a day"},
      {"bmodeltime.fbx", BinaryFbx::File({modelObjects}), "FBX model property 'LocalStop' is a time (KTime)"},
      {"boutside.fbx", outside, "FBX record at byte 27 ends outside its parent"},
      {"bshort.fbx", std::string("Kaydara FBX Binary  \0\x1a", 22), "truncated FBX file (no header)"},
  };
  for (const auto& c : binary) ExpectRefused(Write(c.file, c.bytes), c.fault);
}

// Damaged copies of the small ASCII FBX and of a binary FBX: the import either succeeds or fails
// with one line; the parser never crashes (run under the sanitizers too).
TEST_F(ImportTest, DamagedFbxNeverCrashes) {
  BinaryFbx::Record keys = BinaryFbx::Make("KeyTime");
  // Two key times, 0 and one second, both within the accepted range.
  BinaryFbx::AddLongArray(keys, 2, {0, 46186158000});
  BinaryFbx::Record curve = BinaryFbx::Make("AnimationCurve");
  BinaryFbx::AddLong(curve, 5000);
  curve.children.push_back(keys);
  BinaryFbx::Record objects = BinaryFbx::Make("Objects");
  objects.children.push_back(curve);
  // One text file and one binary file, picked in turn by the round's number below.
  const std::string goods[] = {AsciiFbx(), BinaryFbx::File({BinaryFbx::Make("FBXHeaderExtension"), objects})};
  uint32_t seed = 777;
  auto random = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // The set suits both formats: text punctuation for one, and the bytes 0 and 255 for the other,
  // where they change lengths and offsets.
  const char replacements[] = {'{', '}', '"', ',', ':', ';', '9', '*', '\0', '\xff'};
  for (int i = 0; i < 120; ++i) {
    std::string bytes = goods[i % 2];
    // The choice of damage goes by 3 and the choice of file by 2, so each file meets both kinds:
    // 20 cuts and 40 overwrites out of 60 rounds. A cut leaves at least one byte and removes at
    // least one.
    if (i % 3 == 0)
      bytes.resize(1 + random(static_cast<uint32_t>(bytes.size() - 1)));
    else
      for (int k = 0; k < 4; ++k)
        bytes[random(static_cast<uint32_t>(bytes.size()))] = replacements[random(sizeof replacements)];
    const fs::path path = Write("damaged.fbx", bytes);
    LogCapture log;
    ImportResult result;
    // Only failures are checked, for their single line. When the damage happens to be harmless,
    // the import may succeed and its content is left open.
    if (!ImportAnimationFile(path, ImportOptions{}, result)) {
      EXPECT_EQ(log.Lines().size(), 1u) << i << ": " << ::testing::PrintToString(log.Texts());
    }
  }
}

TEST_F(ImportTest, GltfBuffersResolveOnlyInsideTheAssetsFolder) {
  using ImportTestFiles::SmallGltf;
  // Embedded (data: URI) and beside the file: both import.
  for (const std::string& uri : {std::string(), std::string("walk.bin")}) {
    if (!uri.empty()) {
      const auto buffer = ImportTestFiles::SmallGltfBuffer();
      Write(uri, std::string(buffer.begin(), buffer.end()));
    }
    ImportResult result;
    LogCapture log;
    // The same glTF name is overwritten on each pass, so both variants are read from the same
    // folder.
    ASSERT_TRUE(ImportAnimationFile(Write("walk.gltf", SmallGltf({"Walk"}, uri)), ImportOptions{}, result))
        << ::testing::PrintToString(log.Texts());
    ASSERT_EQ(result.clips.size(), 1u);
    EXPECT_EQ(result.clips[0]->GetName(), "Walk");
    EXPECT_NEAR(result.clips[0]->GetRootDisplacement().z, 2.0f, 1e-4f);
  }
  fs::create_directories(m_dir / "folder.bin");
  // The pipe and the folder really exist under the names used below, so they must be refused for
  // what they are and not for being absent.
  ASSERT_EQ(::mkfifo((m_dir / "pipe.bin").c_str(), 0600), 0);
  // Whether a path leaves the folder is decided after it is resolved: "sub/../../walk.bin" starts
  // inside but ends one level above, and %2e%2e counts as two dots. The message still quotes the
  // path as the file spells it.
  const struct {
    std::string uri;
    std::string fault;
  } refused[] = {
      {"../../../../etc/passwd", "glTF buffer 0 '../../../../etc/passwd' is outside the asset's folder"},
      {"/etc/passwd", "glTF buffer 0 '/etc/passwd' is outside the asset's folder"},
      {"%2e%2e/%2e%2e/etc/passwd", "glTF buffer 0 '%2e%2e/%2e%2e/etc/passwd' is outside the asset's folder"},
      {"sub/../../walk.bin", "glTF buffer 0 'sub/../../walk.bin' is outside the asset's folder"},
      {"file:///etc/passwd", "glTF buffer 0 'file:///etc/passwd': only data: URIs and relative paths are supported"},
      {"pipe.bin", "glTF buffer 0 'pipe.bin' is not a regular file (a FIFO)"},
      {"folder.bin", "glTF buffer 0 'folder.bin' is not a regular file (a folder)"},
      {"missing.bin", "glTF buffer 0 'missing.bin': cannot open file: No such file or directory"},
  };
  for (const auto& c : refused) ExpectRefused(Write("bad.gltf", SmallGltf({"Walk"}, c.uri)), c.fault);
  // Images obey the same rule.
  std::string image = SmallGltf({"Walk"});
  // Inserted before the last character, the closing brace, so that the image list becomes one more
  // top-level entry and the text remains valid JSON.
  image.insert(image.size() - 1, R"(,"images":[{"uri":"../secret.png"}])");
  ExpectRefused(Write("image.gltf", image), "glTF image 0 '../secret.png' is outside the asset's folder");
}

// Only regular files are imported: a FIFO or a folder given as input is refused without blocking.
TEST_F(ImportTest, NonRegularInputsAreRefused) {
  // Nobody writes to this pipe, so opening it for reading in the usual way would wait for ever.
  // The kind of file has to be found out before such an open.
  ASSERT_EQ(::mkfifo((m_dir / "pipe.bvh").c_str(), 0600), 0);
  // The name has a supported extension, so the refusal cannot come from the file type check.
  fs::create_directories(m_dir / "folder.fbx");
  ExpectRefused(m_dir / "pipe.bvh", "not a regular file (a FIFO)");
  ExpectRefused(m_dir / "folder.fbx", "not a regular file (a folder)");
  ImportOptions options;
  LogCapture log;
  // Mapping files obey the same rule as animation files and give the same wording.
  EXPECT_FALSE(LoadImportMappingFile(m_dir / "pipe.bvh", options));
  EXPECT_EQ(log.Texts(), std::vector<std::string>{(m_dir / "pipe.bvh").string() + ": not a regular file (a FIFO)"});
}

// An empty fault means the scale is accepted. Both limits are inclusive: 1e-6 and 1e6 pass, while
// 5e-7 and 1e7 do not.
TEST(ImportScale, SupportedRange) {
  const struct {
    // Kept as double so that 1e-50 is still a positive number and gets the "too small" message. As
    // a float it would be 0 and get the other one.
    double scale;
    std::string fault;
  } cases[] = {{1.0, ""},
               {0.0564, ""},
               {1e-6, ""},
               {1e6, ""},
               {1e-50, "below the smallest supported scale 1e-6"},
               {5e-7, "below the smallest supported scale 1e-6"},
               {1e7, "above the largest supported scale 1e6"},
               {0.0, "must be a positive number"},
               {-1.0, "must be a positive number"},
               {std::nan(""), "must be a positive number"}};
  for (const auto& c : cases) EXPECT_EQ(UnitScaleFault(c.scale), c.fault) << c.scale;
}

// --- real clips -----------------------------------------------------------------------------------

fs::path SharedData(const char* relative) { return fs::path(ZUV_SHARED_DATA_DIR) / relative; }

// The straight distance from start to end, not the length of the path: a walk that came back to
// its start would give about 0.
float NetRootDisplacement(const AnimationClip& clip) { return glm::length(clip.GetRootDisplacement()); }

TEST(ImportRealData, CmuBvhInCmuUnits) {
  const fs::path file = SharedData("cmu_bvh11/131_01.bvh");
  if (!fs::exists(file)) GTEST_SKIP() << "no shared data at " << file;
  ImportOptions options;
  // The numbers in this file are not metres; this factor turns them into metres, which the
  // distance and height checks below rely on.
  options.unitScale = 0.0564f;
  ImportResult result;
  ASSERT_TRUE(ImportAnimationFile(file, options, result));
  EXPECT_EQ(result.avatar.GetSkeleton().BoneCount(), 31);
  EXPECT_TRUE(result.avatar.IsHuman());
  ASSERT_EQ(result.clips.size(), 1u);
  const AnimationClip& clip = *result.clips[0];
  EXPECT_EQ(clip.FrameCount(), 994);
  EXPECT_FLOAT_EQ(clip.GetFrameRate(), 120.0f);
  EXPECT_TRUE(clip.IsHumanoid());
  // The take lasts 993 / 120, about 8.3 seconds. The tolerance is wide because the distance is an
  // approximate figure for the walk and not an exact value.
  EXPECT_NEAR(NetRootDisplacement(clip), 2.6f, 0.3f);
  // The hips stand at about human height after scaling.
  Pose pose;
  clip.SampleLocal(result.avatar.GetSkeleton(), 0.0f, pose);
  EXPECT_GT(pose.local[0].position.y, 0.7f);
  EXPECT_LT(pose.local[0].position.y, 1.2f);
}

TEST(ImportRealData, ScaledBvhIsInMetres) {
  for (const char* name : {"cmu_bvh11/scaled_131_01.bvh", "cmu_bvh11/scaled_131_02.bvh"}) {
    const fs::path file = SharedData(name);
    // Skipping returns from the whole test, so if the first file is missing the second is not
    // tried.
    if (!fs::exists(file)) GTEST_SKIP() << "no shared data at " << file;
    ImportResult result;
    // Default options are enough, because the scale is already in the numbers. The first take must
    // therefore travel the same 2.6 as its unscaled copy does with the factor applied.
    ASSERT_TRUE(ImportAnimationFile(file, ImportOptions{}, result)) << name;
    EXPECT_EQ(result.avatar.GetSkeleton().BoneCount(), 31);
    ASSERT_EQ(result.clips.size(), 1u);
    const float expected = std::string(name).find("131_01") != std::string::npos ? 2.6f : 1.7f;
    EXPECT_NEAR(NetRootDisplacement(*result.clips[0]), expected, 0.3f) << name;
  }
}

TEST(ImportRealData, ReactIdleBvh) {
  const fs::path file = SharedData("reactidle/003_genuine.bvh");
  if (!fs::exists(file)) GTEST_SKIP() << "no shared data at " << file;
  ImportResult result;
  ASSERT_TRUE(ImportAnimationFile(file, ImportOptions{}, result));
  EXPECT_EQ(result.avatar.GetSkeleton().BoneCount(), 19);
  const Skeleton& skeleton = result.avatar.GetSkeleton();
  // Gives the name of the skeleton bone behind a human bone, or an empty string if there is none,
  // so that a missing mapping shows up as a readable mismatch.
  auto mapped = [&](HumanBodyBones bone) {
    const int index = result.avatar.GetBoneIndex(bone);
    return index < 0 ? std::string() : skeleton.GetBone(index).name;
  };
  EXPECT_EQ(mapped(HumanBodyBones::Hips), "pelvis");
  EXPECT_EQ(mapped(HumanBodyBones::Head), "face");
  EXPECT_EQ(mapped(HumanBodyBones::LeftUpperArm), "upper_arm.L");
  EXPECT_EQ(mapped(HumanBodyBones::RightLowerArm), "forearm.R");
  EXPECT_EQ(mapped(HumanBodyBones::LeftLowerLeg), "shin.L");
  EXPECT_EQ(mapped(HumanBodyBones::RightFoot), "foot.R");
  // The takes have no hand bones, so they stay generic.
  EXPECT_EQ(MissingRequiredHumanBones(result.avatar.GetHumanBoneMap()),
            (std::vector<HumanBodyBones>{HumanBodyBones::LeftHand, HumanBodyBones::RightHand}));
  EXPECT_FLOAT_EQ(result.clips[0]->GetFrameRate(), 24.0f);
  EXPECT_NEAR(result.clips[0]->GetLength(), 38.0f, 1.0f);
}

// The CMU FBX files declare centimetres, but their numbers are CMU units (the hips stand about 17
// high), so they need the same unit scale as the BVH takes.
TEST(ImportRealData, CmuFbxWalks) {
  // Frames and distance together describe a walking pace: 317 frames at 120 per second are about
  // 2.6 seconds, and 3.6 metres in that time is roughly 1.4 metres per second.
  const struct {
    const char* file;
    int frames;
    float metres;
  } cases[] = {
      {"cmu_fbx/07_01_cmu.fbx", 317, 3.6f}, {"cmu_fbx/08_02_cmu.fbx", 310, 4.0f}, {"cmu_fbx/09_11_cmu.fbx", 166, 4.8f}};
  for (const auto& c : cases) {
    const fs::path file = SharedData(c.file);
    if (!fs::exists(file)) GTEST_SKIP() << "no shared data at " << file;
    ImportOptions options;
    // With the hips at about 17 units, this factor puts them near 0.96 metres, inside the height
    // range checked at the end of the loop.
    options.unitScale = 0.0564f;
    ImportResult result;
    ASSERT_TRUE(ImportAnimationFile(file, options, result)) << c.file;
    EXPECT_EQ(result.avatar.GetSkeleton().BoneCount(), 31) << c.file;
    // Bone 0 has to be the hips, because the height check below reads the first local pose.
    EXPECT_EQ(result.avatar.GetSkeleton().GetBone(0).name, "Hips") << c.file;
    EXPECT_TRUE(result.avatar.IsHuman()) << c.file;
    ASSERT_EQ(result.clips.size(), 1u) << c.file;
    EXPECT_EQ(result.clips[0]->FrameCount(), c.frames) << c.file;
    EXPECT_FLOAT_EQ(result.clips[0]->GetFrameRate(), 120.0f) << c.file;
    EXPECT_NEAR(NetRootDisplacement(*result.clips[0]), c.metres, 0.35f) << c.file;
    Pose pose;
    result.clips[0]->SampleLocal(result.avatar.GetSkeleton(), 0.0f, pose);
    EXPECT_GT(pose.local[0].position.y, 0.7f) << c.file;  // y up, metres
    EXPECT_LT(pose.local[0].position.y, 1.2f) << c.file;
  }
}

TEST(ImportRealData, RobotGlbHasFourteenClips) {
  const fs::path file = SharedData("gltf/RobotExpressive.glb");
  if (!fs::exists(file)) GTEST_SKIP() << "no shared data at " << file;
  ImportResult result;
  ASSERT_TRUE(ImportAnimationFile(file, ImportOptions{}, result));
  EXPECT_EQ(result.avatar.GetSkeleton().BoneCount(), 43);
  // Asserted so that a wrong clip count ends the test before the clips are looked at one by one.
  ASSERT_EQ(result.clips.size(), 14u);
  for (const auto& clip : result.clips) {
    // glTF stores key times and no frame rate, so 24 is the rate the importer settled on for these
    // clips.
    EXPECT_FLOAT_EQ(clip->GetFrameRate(), 24.0f) << clip->GetName();
    EXPECT_GT(clip->GetLength(), 0.0f) << clip->GetName();
  }
  // The names are searched for across the whole list, so the test does not depend on the order of
  // the clips.
  bool hasIdle = false, hasWalking = false;
  for (const auto& clip : result.clips) {
    hasIdle |= clip->GetName() == "Idle";
    hasWalking |= clip->GetName() == "Walking";
  }
  EXPECT_TRUE(hasIdle && hasWalking);
}

}  // namespace
}  // namespace engine
