/*
 * Matches skeleton bones to humanoid bones by reading their names and checking the guess against
 * the hierarchy. Each bone name is first reduced to a side and a role string; the hips are then
 * found, and limbs, fingers, head and spine are searched for below them, so without hips nothing
 * is mapped. A negative map entry means unmapped throughout. The same hierarchy check serves both
 * callers: the automatic map drops the entries it faults, while a user mapping that has a fault is
 * refused as a whole.
 */
#include "engine/import/humanoid_mapping.h"

#include <cctype>

namespace engine {

namespace {

using B = HumanBodyBones;

int Idx(B b) { return static_cast<int>(b); }

}  // namespace

namespace {

enum class Side { None, Left, Right };

struct NameInfo {
  Side side = Side::None;
  std::string role;  // lower-case letters and digits without the side marker
};

// Splits "mixamorig:LeftUpLeg", "Bip01 L Thigh", "thigh_l", "upperarm.L", "LHipJoint" into words.
std::vector<std::string> Words(std::string_view name) {
  // Everything up to the last colon is a namespace and is dropped, so "mixamorig:LeftUpLeg" gives
  // "left", "up", "leg".
  const size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) name = name.substr(colon + 1);
  std::vector<std::string> words;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) words.push_back(current);
    current.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c)) {
      flush();
      continue;
    }
    if (std::isupper(c) && !current.empty()) {
      // A non-empty current word means the previous character was a letter or digit of this same
      // name, so i - 1 is in range.
      const unsigned char prev = static_cast<unsigned char>(name[i - 1]);
      const bool nextLower = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
      // A capital starts a new word after a lower-case letter or a digit, and also after another
      // capital when a lower-case letter follows. The last case splits "LHipJoint" into "l",
      // "hip", "joint", while a run of capitals such as "LEG" stays one word.
      if (std::islower(prev) || std::isdigit(prev) || (std::isupper(prev) && nextLower)) flush();
    }
    current.push_back(static_cast<char>(std::tolower(c)));
  }
  flush();
  // Rig-layer and exporter prefixes carry no role: "DEF-thigh.L", "ORG-spine", "Bip01 Pelvis".
  auto noRole = [](const std::string& w) {
    // The caller strips these words only while another word follows, so a bone named just "Bip01"
    // keeps its name as its role.
    if (w == "def" || w == "org" || w == "mch" || w == "drv") return true;
    if (w.rfind("bip", 0) != 0) return false;
    // "bip" may be followed by digits only: "bip01" is a prefix, but "biped" keeps its place in
    // the role.
    for (size_t i = 3; i < w.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(w[i]))) return false;
    return true;
  };
  while (words.size() > 1 && noRole(words.front())) words.erase(words.begin());
  return words;
}

// The first side marker sets the side and is removed; the remaining words are joined without
// separators, so "Left_Up_Leg", "LeftUpLeg" and "leftupleg" all become Left with the role "upleg".
// Once a side is set, later markers stay in the role as plain text.
NameInfo Analyse(std::string_view name) {
  NameInfo info;
  for (const std::string& word : Words(name)) {
    if (info.side == Side::None && (word == "l" || word == "left")) {
      info.side = Side::Left;
      continue;
    }
    if (info.side == Side::None && (word == "r" || word == "right")) {
      info.side = Side::Right;
      continue;
    }
    std::string w = word;
    // "leftupleg" written in one word.
    if (info.side == Side::None && w.rfind("left", 0) == 0 && w.size() > 4) {
      info.side = Side::Left;
      w = w.substr(4);
    } else if (info.side == Side::None && w.rfind("right", 0) == 0 && w.size() > 5) {
      info.side = Side::Right;
      w = w.substr(5);
    }
    info.role += w;
  }
  return info;
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Tests for tip bones that only mark where a chain ends. "HeadTop_End" has the role "headtopend",
// which would otherwise match the search for a head.
bool IsEndMarker(const std::string& role) {
  return Has(role, "end") || Has(role, "nub") || Has(role, "site") || Has(role, "top");
}

bool IsFingerRole(const std::string& role) {
  return Has(role, "thumb") || Has(role, "index") || Has(role, "middle") || Has(role, "ring") || Has(role, "pinky") ||
         Has(role, "little") || Has(role, "finger");
}

bool IsFootRole(const std::string& r) {
  return (Has(r, "foot") || Has(r, "ankle")) && !Has(r, "toe") && !IsEndMarker(r);
}
// "leg" must match exactly, because as a substring it would also accept "upleg", which is a thigh.
bool IsLowerLegRole(const std::string& r) {
  return Has(r, "shin") || Has(r, "calf") || Has(r, "knee") || Has(r, "lowerleg") || Has(r, "loleg") ||
         Has(r, "tibia") || r == "leg";
}
bool IsUpperLegRole(const std::string& r) {
  return Has(r, "thigh") || Has(r, "upleg") || Has(r, "upperleg") || Has(r, "femur");
}
// Finger bones often carry the hand's name: "LeftHandThumb1" has the role "handthumb1" and must
// not count as a hand.
bool IsHandRole(const std::string& r) {
  return (Has(r, "hand") || Has(r, "wrist")) && !IsFingerRole(r) && !IsEndMarker(r);
}
bool IsLowerArmRole(const std::string& r) {
  return Has(r, "forearm") || Has(r, "lowerarm") || Has(r, "loarm") || Has(r, "elbow") || Has(r, "radius");
}
// "arm" must match exactly here, since "forearm" contains it too.
bool IsUpperArmRole(const std::string& r) {
  return Has(r, "upperarm") || Has(r, "uparm") || Has(r, "humerus") || r == "arm";
}
bool IsShoulderRole(const std::string& r) { return Has(r, "shoulder") || Has(r, "clavicle") || Has(r, "collar"); }

// Holds one mapping run over a skeleton. It keeps a reference, so the skeleton must outlive it.
struct Mapper {
  const Skeleton& skeleton;
  // Parallel to the skeleton's bones: the entry at index i describes bone i.
  std::vector<NameInfo> info;
  HumanBoneMap map = EmptyHumanBoneMap();

  explicit Mapper(const Skeleton& s) : skeleton(s) {
    for (const Bone& bone : s.Bones()) info.push_back(Analyse(bone.name));
  }

  // Passes -1 through, so calls can be chained upwards without a test at each step.
  int Parent(int i) const { return i >= 0 ? skeleton.GetBone(i).parent : -1; }

  // Shallowest bone below `under` (or anywhere with -1) matching the predicate.
  template <class Pred> int Shallowest(int under, Pred pred) const {
    int best = -1;
    int bestDepth = 1 << 30;
    for (int i = 0; i < skeleton.BoneCount(); ++i) {
      if (under >= 0 && (i == under || !skeleton.IsAncestorOrSelf(under, i))) continue;
      if (!pred(i, info[static_cast<size_t>(i)])) continue;
      const int depth = skeleton.GetDepth(i);
      // The strict comparison lets the lowest index win among bones of equal depth. Preferring
      // shallow bones picks the start of a chain whose bones share a word, such as "Spine" before
      // "Spine1".
      if (depth < bestDepth) {
        best = i;
        bestDepth = depth;
      }
    }
    return best;
  }

  // A failed search (-1) leaves the entry as it was, so callers can pass a search result straight
  // in.
  void Set(B bone, int index) {
    if (index >= 0) map[static_cast<size_t>(Idx(bone))] = index;
  }

  // The order matters: the shoulders and the spine fallback read the upper arms that the limb pass
  // has mapped, and the spine needs the neck and head to know where to stop.
  void Run() {
    // Requiring no side keeps a thigh named "LeftHip" (Left, role "hip") from being taken for the
    // pelvis.
    const int hips = Shallowest(-1, [](int, const NameInfo& n) {
      return n.side == Side::None && (n.role == "hips" || n.role == "hip" || n.role == "pelvis");
    });
    if (hips < 0) return;
    Set(B::Hips, hips);

    for (Side side : {Side::Left, Side::Right}) {
      const bool left = side == Side::Left;
      const int foot =
          MapLimb(hips, side, IsFootRole, IsLowerLegRole, IsUpperLegRole, left ? B::LeftUpperLeg : B::RightUpperLeg,
                  left ? B::LeftLowerLeg : B::RightLowerLeg, left ? B::LeftFoot : B::RightFoot);
      // Toes and fingers are looked for only when the limb was found from its end bone; the
      // fallback on the middle bone's name returns -1 and skips both.
      if (foot >= 0) {
        int toes = -1;
        for (int child : skeleton.GetChildren(foot)) {
          const NameInfo& n = info[static_cast<size_t>(child)];
          if ((Has(n.role, "toe") || Has(n.role, "ball")) && !IsEndMarker(n.role)) {
            toes = child;
            break;
          }
        }
        Set(left ? B::LeftToes : B::RightToes, toes);
      }
      const int hand =
          MapLimb(hips, side, IsHandRole, IsLowerArmRole, IsUpperArmRole, left ? B::LeftUpperArm : B::RightUpperArm,
                  left ? B::LeftLowerArm : B::RightLowerArm, left ? B::LeftHand : B::RightHand);
      const int upperArm = map[static_cast<size_t>(Idx(left ? B::LeftUpperArm : B::RightUpperArm))];
      // The upper arm's parent may just as well be a chest bone, so it becomes the shoulder only
      // if both its side and its name agree. An unmapped upper arm gives -1 here and is skipped.
      if (const int shoulder = Parent(upperArm); shoulder >= 0 && shoulder != hips) {
        const NameInfo& n = info[static_cast<size_t>(shoulder)];
        if (n.side == side && IsShoulderRole(n.role)) Set(left ? B::LeftShoulder : B::RightShoulder, shoulder);
      }
      if (hand >= 0) MapFingers(hand, left);
      const int eye = Shallowest(hips, [&](int, const NameInfo& n) {
        return n.side == side && Has(n.role, "eye") && !Has(n.role, "lid") && !Has(n.role, "brow") &&
               !IsEndMarker(n.role);
      });
      Set(left ? B::LeftEye : B::RightEye, eye);
    }

    int head = Shallowest(hips, [](int, const NameInfo& n) {
      return n.side == Side::None && Has(n.role, "head") && !IsEndMarker(n.role);
    });
    // Rigs without a head bone name it by what it carries ("face", "skull").
    if (head < 0)
      head = Shallowest(hips, [](int, const NameInfo& n) {
        return n.side == Side::None && (n.role == "face" || n.role == "skull" || n.role == "cranium");
      });
    // With a head found, a neck must lie above it, which rules out helper bones whose names start
    // with "neck" but sit on another branch. With no head, the name alone decides.
    int neck = Shallowest(hips, [&](int i, const NameInfo& n) {
      return n.side == Side::None && n.role.rfind("neck", 0) == 0 && (head < 0 || skeleton.IsAncestorOrSelf(i, head));
    });
    if (head >= 0) Set(B::Head, head);
    if (neck >= 0) Set(B::Neck, neck);
    const int jaw = Shallowest(hips, [](int, const NameInfo& n) { return Has(n.role, "jaw") && !IsEndMarker(n.role); });
    Set(B::Jaw, jaw);

    // The spine chain runs from the hips' child up to (not including) the neck, else the head, else
    // the common ancestor of the upper arms.
    int top = neck >= 0 ? neck : head;
    std::vector<int> chain;
    if (top >= 0) {
      // Walks up from the top and inserts at the front, so the chain reads from the hips upwards.
      // For Hips, Spine, Spine1, Spine2, Neck the chain is Spine, Spine1, Spine2.
      for (int b = Parent(top); b >= 0 && b != hips; b = Parent(b)) chain.insert(chain.begin(), b);
    } else {
      const int la = map[static_cast<size_t>(Idx(B::LeftUpperArm))];
      const int ra = map[static_cast<size_t>(Idx(B::RightUpperArm))];
      if (la >= 0 && ra >= 0) {
        // Only ancestors shared with the right upper arm belong to the trunk; this leaves out the
        // left shoulder.
        for (int b = Parent(la); b >= 0 && b != hips; b = Parent(b))
          if (skeleton.IsAncestorOrSelf(b, ra)) chain.insert(chain.begin(), b);
      }
    }
    if (!chain.empty() && !skeleton.IsAncestorOrSelf(hips, chain.front())) chain.clear();
    if (chain.empty()) {
      // No neck, head or arms to bound the chain: fall back on the name.
      const int spine = Shallowest(hips, [](int, const NameInfo& n) {
        return n.side == Side::None && (n.role.rfind("spine", 0) == 0 || n.role == "lowerback" || n.role == "abdomen");
      });
      if (spine >= 0) chain.push_back(spine);
    }
    // The chain fills Spine, Chest and UpperChest from the bottom, whatever its bones are called.
    // Bones past the third stay unmapped.
    if (chain.size() >= 1) Set(B::Spine, chain[0]);
    if (chain.size() >= 2) Set(B::Chest, chain[1]);
    if (chain.size() >= 3) Set(B::UpperChest, chain[2]);
  }

  // One limb of one side (upper, lower, end: thigh, shin, foot or upper arm, forearm, hand). When the
  // names give the end bone, the two bones above it are the limb whatever they are called (exporters
  // name the middle bone "Leg", "Knee", "Elbow", ...). Without one, the limb is taken from the middle
  // bone's name and its parent, and the end stays unmapped. Returns the end bone or -1.
  int MapLimb(int hips, Side side, bool (*endRole)(const std::string&), bool (*lowerRole)(const std::string&),
              bool (*upperRole)(const std::string&), B upperBone, B lowerBone, B endBone) {
    const int end = Shallowest(hips, [&](int, const NameInfo& n) { return n.side == side && endRole(n.role); });
    if (end >= 0) {
      const int lower = Parent(end);
      const int upper = Parent(lower);
      // Both bones above the end must exist and lie below the hips. In a chain of hips, thigh,
      // foot the upper bone would be the hips themselves, so the search by the middle bone's name
      // is tried instead.
      if (lower >= 0 && upper >= 0 && lower != hips && upper != hips) {
        Set(endBone, end);
        Set(lowerBone, lower);
        Set(upperBone, upper);
        return end;
      }
    }
    const int lower = Shallowest(
        hips, [&](int, const NameInfo& n) { return n.side == side && lowerRole(n.role) && !IsEndMarker(n.role); });
    const int upper = Parent(lower);
    if (lower < 0 || upper < 0 || upper == hips) return -1;
    const NameInfo& u = info[static_cast<size_t>(upper)];
    // The parent is accepted on its side or on its role. A bone with neither, such as a spine bone
    // directly above a forearm, is refused, and nothing of the limb is mapped.
    if (u.side != side && !upperRole(u.role)) return -1;
    Set(lowerBone, lower);
    Set(upperBone, upper);
    return -1;
  }

  void MapFingers(int hand, bool left) {
    // The order of the rows must follow the order of the fingers in HumanBodyBones, because the
    // row number is used to compute the enum value.
    static const std::vector<std::vector<const char*>> kFingerWords = {
        {"thumb"}, {"index", "pointer"}, {"middle"}, {"ring"}, {"pinky", "little", "small"}};
    const int base = left ? Idx(B::LeftThumbProximal) : Idx(B::RightThumbProximal);
    for (size_t f = 0; f < kFingerWords.size(); ++f) {
      const auto& words = kFingerWords[f];
      int proximal = Shallowest(hand, [&](int, const NameInfo& n) {
        if (IsEndMarker(n.role)) return false;
        for (const char* w : words)
          if (Has(n.role, w)) return true;
        return false;
      });
      int bone = proximal;
      for (int k = 0; k < 3 && bone >= 0; ++k) {
        // Relies on three consecutive enum values per finger, counted from the thumb's proximal
        // bone: the second joint of the fourth row (ring) lands at base + 3 * 3 + 1 = base + 10.
        map[static_cast<size_t>(base + static_cast<int>(f) * 3 + k)] = bone;
        int next = -1;
        // Only the first joint is found by name; the next ones are the first child that is not an
        // end marker. A finger with fewer joints leaves its remaining entries unmapped.
        for (int child : skeleton.GetChildren(bone)) {
          if (!IsEndMarker(info[static_cast<size_t>(child)].role)) {
            next = child;
            break;
          }
        }
        bone = next;
      }
    }
  }
};

}  // namespace

namespace {

// The nearest mapped bone among a human bone's humanoid parents, or LastBone.
B MappedHumanParent(const HumanBoneMap& map, B bone) {
  // Skipping unmapped parents means a bone is still checked against the nearest mapped one, so a
  // gap in the map does not hide a fault.
  B parent = HumanParentBone(bone);
  while (parent != B::LastBone && map[static_cast<size_t>(Idx(parent))] < 0) parent = HumanParentBone(parent);
  return parent;
}

// The faults of a map, each with the human bone to unmap to fix it (the child, or the later of two
// human bones sharing one skeleton bone).
std::vector<std::pair<B, std::string>> HierarchyFaults(const Skeleton& skeleton, const HumanBoneMap& map) {
  std::vector<std::pair<B, std::string>> faults;
  auto boneName = [&](int index) { return "'" + skeleton.GetBone(index).name + "'"; };
  for (int h = 0; h < kHumanBoneCount; ++h) {
    const int index = map[static_cast<size_t>(h)];
    if (index < 0) continue;
    const B bone = static_cast<B>(h);
    // Has to come before the other checks, which look the index up in the skeleton.
    if (index >= skeleton.BoneCount()) {
      faults.push_back({bone, std::string(HumanBodyBonesName(bone)) + " maps to bone " + std::to_string(index) +
                                  ", which is not in the skeleton"});
      continue;
    }
    for (int other = 0; other < h; ++other) {
      if (map[static_cast<size_t>(other)] != index) continue;
      faults.push_back({bone, std::string(HumanBodyBonesName(static_cast<B>(other))) + " and " +
                                  HumanBodyBonesName(bone) + " both map to " + boneName(index)});
      // One shared bone is enough to report this entry, and it is always charged to the higher
      // enum value.
      break;
    }
    const B parent = MappedHumanParent(map, bone);
    if (parent == B::LastBone) continue;
    const int parentIndex = map[static_cast<size_t>(Idx(parent))];
    if (parentIndex >= skeleton.BoneCount()) continue;  // reported above
    // The ancestor test also accepts the bone itself, so equality is tested separately. A child
    // that shares its parent's bone can therefore appear twice in the list, once here and once as
    // a duplicate.
    if (parentIndex == index || !skeleton.IsAncestorOrSelf(parentIndex, index))
      faults.push_back({bone, std::string(HumanBodyBonesName(bone)) + " (" + boneName(index) + ") is not below " +
                                  HumanBodyBonesName(parent) + " (" + boneName(parentIndex) + ")"});
  }
  return faults;
}

}  // namespace

HumanBoneMap AutoMapHumanoid(const Skeleton& skeleton) {
  Mapper mapper(skeleton);
  mapper.Run();
  // Names can mislead (a "Foot" control bone beside the leg): what breaks the hierarchy is left out.
  for (;;) {
    // Checked again after each pass, because unmapping a bone gives its humanoid children a
    // different mapped parent to be compared with. Every fault names a mapped bone, so each pass
    // unmaps at least one and the loop ends.
    const auto faults = HierarchyFaults(skeleton, mapper.map);
    if (faults.empty()) break;
    for (const auto& fault : faults) mapper.map[static_cast<size_t>(Idx(fault.first))] = -1;
  }
  return mapper.map;
}

// Joins all faults with "; " into one message. The error string is optional and is left untouched
// when the map is sound.
bool CheckHumanHierarchy(const Skeleton& skeleton, const HumanBoneMap& map, std::string* error) {
  const auto faults = HierarchyFaults(skeleton, map);
  if (faults.empty()) return true;
  if (error) {
    error->clear();
    for (const auto& fault : faults) *error += (error->empty() ? "" : "; ") + fault.second;
  }
  return false;
}

// Lists the gaps in enum order; an empty result means every required bone is mapped.
std::vector<HumanBodyBones> MissingRequiredHumanBones(const HumanBoneMap& map) {
  std::vector<HumanBodyBones> missing;
  for (int h = 0; h < kHumanBoneCount; ++h)
    if (IsRequiredHumanBone(static_cast<B>(h)) && map[static_cast<size_t>(h)] < 0) missing.push_back(static_cast<B>(h));
  return missing;
}

bool ApplyUserHumanMapping(const Skeleton& skeleton, const std::vector<std::pair<std::string, std::string>>& mapping,
                           HumanBoneMap& map, std::string* error) {
  // Works on a copy, so the caller's map is unchanged on any failure.
  HumanBoneMap result = map;
  for (const auto& [humanName, boneName] : mapping) {
    const auto human = ParseHumanBodyBones(humanName);
    if (!human) {
      if (error) *error = "unknown humanoid bone '" + humanName + "'";
      return false;
    }
    // An empty bone name leaves -1 here and so unmaps the human bone, which is how a wrong
    // automatic match can be removed. If a human bone is listed twice, the last entry wins.
    int index = -1;
    if (!boneName.empty()) {
      // A slash selects the lookup by path, which can tell apart bones that share a name.
      index = boneName.find('/') != std::string::npos ? skeleton.FindBoneByPath(boneName) : skeleton.FindBone(boneName);
      if (index < 0) {
        if (error) *error = "bone '" + boneName + "' for " + humanName + " is not in the skeleton";
        return false;
      }
    }
    result[static_cast<size_t>(Idx(*human))] = index;
  }
  std::string faults;
  // Checked once after all entries, so their order is free and two bones can be swapped. Entries
  // already in the map count too: giving Spine the bone that Chest holds fails unless Chest is
  // also remapped or cleared.
  if (!CheckHumanHierarchy(skeleton, result, &faults)) {
    if (error) *error = "the mapped bones break the humanoid hierarchy: " + faults;
    return false;
  }
  map = result;
  return true;
}

}  // namespace engine
