#pragma once
// What an animator-controller layer reports about a state, and the name hash used to address states.

#include <cstdint>
#include <string_view>

namespace engine {

// Deterministic 32-bit hash of a state (or parameter) name: FNV-1a over the UTF-8 bytes, read as a
// signed int. Stored in data and compared across runs, so it must never change.
int StringToHash(std::string_view name);

struct AnimatorStateInfo {
  int shortNameHash = 0;        // StringToHash(state name)
  int fullPathHash = 0;         // StringToHash(layer name + "." + state name)
  float normalizedTime = 0.0f;  // state time / clip length; the integer part counts loops
  float length = 0.0f;          // seconds, the state's clip length
  float speed = 0.0f;           // the state's speed multiplier
  bool loop = false;            // the clip loops

  bool IsName(std::string_view name) const {
    const int hash = StringToHash(name);
    return hash == shortNameHash || hash == fullPathHash;
  }
};

}  // namespace engine
