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
      const unsigned char prev = static_cast<unsigned char>(name[i - 1]);
      const bool nextLower = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
      if (std::islower(prev) || std::isdigit(prev) || (std::isupper(prev) && nextLower)) flush();
    }
    current.push_back(static_cast<char>(std::tolower(c)));
  }
  flush();
  return words;
}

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

bool IsEndMarker(const std::string& role) {
  return Has(role, "end") || Has(role, "nub") || Has(role, "site") || Has(role, "top");
}

bool IsFingerRole(const std::string& role) {
  return Has(role, "thumb") || Has(role, "index") || Has(role, "middle") || Has(role, "ring") ||
         Has(role, "pinky") || Has(role, "little") || Has(role, "finger");
}

struct Mapper {
  const Skeleton& skeleton;
  std::vector<NameInfo> info;
  HumanBoneMap map = EmptyHumanBoneMap();

  explicit Mapper(const Skeleton& s) : skeleton(s) {
    for (const Bone& bone : s.Bones()) info.push_back(Analyse(bone.name));
  }

  int Parent(int i) const { return i >= 0 ? skeleton.GetBone(i).parent : -1; }

  // Shallowest bone below `under` (or anywhere with -1) matching the predicate.
  template <class Pred>
  int Shallowest(int under, Pred pred) const {
    int best = -1;
    int bestDepth = 1 << 30;
    for (int i = 0; i < skeleton.BoneCount(); ++i) {
      if (under >= 0 && (i == under || !skeleton.IsAncestorOrSelf(under, i))) continue;
      if (!pred(i, info[static_cast<size_t>(i)])) continue;
      const int depth = skeleton.GetDepth(i);
      if (depth < bestDepth) {
        best = i;
        bestDepth = depth;
      }
    }
    return best;
  }

  void Set(B bone, int index) {
    if (index >= 0) map[static_cast<size_t>(Idx(bone))] = index;
  }

  void Run() {
    const int hips = Shallowest(-1, [](int, const NameInfo& n) {
      return n.side == Side::None && (n.role == "hips" || n.role == "hip" || n.role == "pelvis" ||
                                      n.role == "bip01pelvis" || n.role == "bip001pelvis");
    });
    if (hips < 0) return;
    Set(B::Hips, hips);

    for (Side side : {Side::Left, Side::Right}) {
      const bool left = side == Side::Left;
      const int foot = Shallowest(hips, [&](int, const NameInfo& n) {
        return n.side == side && (Has(n.role, "foot") || Has(n.role, "ankle")) && !Has(n.role, "toe") &&
               !IsEndMarker(n.role);
      });
      if (foot >= 0) {
        const int lower = Parent(foot);
        const int upper = Parent(lower);
        if (lower >= 0 && upper >= 0 && lower != hips && upper != hips) {
          Set(left ? B::LeftFoot : B::RightFoot, foot);
          Set(left ? B::LeftLowerLeg : B::RightLowerLeg, lower);
          Set(left ? B::LeftUpperLeg : B::RightUpperLeg, upper);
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
      }
      const int hand = Shallowest(hips, [&](int, const NameInfo& n) {
        return n.side == side && (Has(n.role, "hand") || Has(n.role, "wrist")) && !IsFingerRole(n.role) &&
               !IsEndMarker(n.role);
      });
      if (hand >= 0) {
        const int lower = Parent(hand);
        const int upper = Parent(lower);
        if (lower >= 0 && upper >= 0 && lower != hips && upper != hips) {
          Set(left ? B::LeftHand : B::RightHand, hand);
          Set(left ? B::LeftLowerArm : B::RightLowerArm, lower);
          Set(left ? B::LeftUpperArm : B::RightUpperArm, upper);
          const int shoulder = Parent(upper);
          if (shoulder >= 0) {
            const NameInfo& n = info[static_cast<size_t>(shoulder)];
            if (n.side == side && (Has(n.role, "shoulder") || Has(n.role, "clavicle") || Has(n.role, "collar")))
              Set(left ? B::LeftShoulder : B::RightShoulder, shoulder);
          }
        }
        MapFingers(hand, left);
      }
      const int eye = Shallowest(hips, [&](int, const NameInfo& n) {
        return n.side == side && Has(n.role, "eye") && !Has(n.role, "lid") && !Has(n.role, "brow") &&
               !IsEndMarker(n.role);
      });
      Set(left ? B::LeftEye : B::RightEye, eye);
    }

    const int head = Shallowest(hips, [](int, const NameInfo& n) {
      return n.side == Side::None && Has(n.role, "head") && !IsEndMarker(n.role);
    });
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
      for (int b = Parent(top); b >= 0 && b != hips; b = Parent(b)) chain.insert(chain.begin(), b);
    } else {
      const int la = map[static_cast<size_t>(Idx(B::LeftUpperArm))];
      const int ra = map[static_cast<size_t>(Idx(B::RightUpperArm))];
      if (la >= 0 && ra >= 0) {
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
    if (chain.size() >= 1) Set(B::Spine, chain[0]);
    if (chain.size() >= 2) Set(B::Chest, chain[1]);
    if (chain.size() >= 3) Set(B::UpperChest, chain[2]);
  }

  void MapFingers(int hand, bool left) {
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
        map[static_cast<size_t>(base + static_cast<int>(f) * 3 + k)] = bone;
        int next = -1;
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

HumanBoneMap AutoMapHumanoid(const Skeleton& skeleton) {
  Mapper mapper(skeleton);
  mapper.Run();
  return mapper.map;
}

bool ApplyUserHumanMapping(const Skeleton& skeleton,
                           const std::vector<std::pair<std::string, std::string>>& mapping,
                           HumanBoneMap& map, std::string* error) {
  HumanBoneMap result = map;
  for (const auto& [humanName, boneName] : mapping) {
    const auto human = ParseHumanBodyBones(humanName);
    if (!human) {
      if (error) *error = "unknown humanoid bone '" + humanName + "'";
      return false;
    }
    int index = -1;
    if (!boneName.empty()) {
      index = boneName.find('/') != std::string::npos ? skeleton.FindBoneByPath(boneName) : skeleton.FindBone(boneName);
      if (index < 0) {
        if (error) *error = "bone '" + boneName + "' for " + humanName + " is not in the skeleton";
        return false;
      }
    }
    result[static_cast<size_t>(Idx(*human))] = index;
  }
  map = result;
  return true;
}

}  // namespace engine
