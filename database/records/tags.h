#pragma once
// The 32-bit tag words of the pose database. Tag number n is bit n - 1. Values are stored in assets:
// never renumber.

#include <bit>
#include <cstdint>

namespace Zuv {

// Required tags, favour tags and idle traits. Bit 30 (DoNotUse) keeps a pose out of every native
// copy and also means "no override" where a required-tag word is optional.
enum class ETags : std::uint32_t {
  None = 0,
  Tag1 = 1u << 0,
  Tag2 = 1u << 1,
  Tag3 = 1u << 2,
  Tag4 = 1u << 3,
  Tag5 = 1u << 4,
  Tag6 = 1u << 5,
  Tag7 = 1u << 6,
  Tag8 = 1u << 7,
  Tag9 = 1u << 8,
  Tag10 = 1u << 9,
  Tag11 = 1u << 10,
  Tag12 = 1u << 11,
  Tag13 = 1u << 12,
  Tag14 = 1u << 13,
  Tag15 = 1u << 14,
  Tag16 = 1u << 15,
  Tag17 = 1u << 16,
  Tag18 = 1u << 17,
  Tag19 = 1u << 18,
  Tag20 = 1u << 19,
  Tag21 = 1u << 20,
  Tag22 = 1u << 21,
  Tag23 = 1u << 22,
  Tag24 = 1u << 23,
  Tag25 = 1u << 24,
  Tag26 = 1u << 25,
  Tag27 = 1u << 26,
  Tag28 = 1u << 27,
  Tag29 = 1u << 28,
  Tag30 = 1u << 29,
  DoNotUse = 1u << 30,
  Tag32 = 1u << 31,
};

// User tags: 32 free bits.
enum class EUserTags : std::uint32_t { None = 0 };

// Generic per-pose flags. Bit n stands for generic tag track n of composites and blend spaces.
enum class EGenericTags : std::uint32_t {
  None = 0,
  LeftFootstep = 1u << 0,
  RightFootstep = 1u << 1,
  DisableWarp_Position = 1u << 2,
  DisableWarp_Rotation = 1u << 3,
  DisableMatching = 1u << 4,
  PoseFavour = 1u << 5,
  DisableWarp_TrajLat = 1u << 6,
  DisableWarp_TrajLong = 1u << 7,
};

#define ZUV_TAG_WORD_OPERATORS(E)                                                    \
  constexpr E operator|(E a, E b) { return E(std::uint32_t(a) | std::uint32_t(b)); } \
  constexpr E operator&(E a, E b) { return E(std::uint32_t(a) & std::uint32_t(b)); } \
  constexpr E operator^(E a, E b) { return E(std::uint32_t(a) ^ std::uint32_t(b)); } \
  constexpr E operator~(E a) { return E(~std::uint32_t(a)); }                        \
  constexpr E& operator|=(E& a, E b) { return a = a | b; }                           \
  constexpr E& operator&=(E& a, E b) { return a = a & b; }                           \
  constexpr E& operator^=(E& a, E b) { return a = a ^ b; }                           \
  constexpr bool Any(E a) { return std::uint32_t(a) != 0; }                          \
  constexpr bool HasAll(E word, E bits) { return (word & bits) == bits; }            \
  constexpr int BitCount(E a) { return std::popcount(std::uint32_t(a)); }
ZUV_TAG_WORD_OPERATORS(ETags)
ZUV_TAG_WORD_OPERATORS(EUserTags)
ZUV_TAG_WORD_OPERATORS(EGenericTags)
#undef ZUV_TAG_WORD_OPERATORS

// The flag of table index `index`: 1 << (index mod 32), as an unsigned shift. Negative indices give 0.
constexpr std::uint32_t TagBitOfIndex(int index) {
  return index < 0 ? 0u : (1u << (static_cast<unsigned>(index) % 32u));
}

// Set operations on tag words (authoring and the animator's tag controls).
struct Tags {
  template <class E> static constexpr E Set(E word, E bits) { return word | bits; }
  template <class E> static constexpr E Unset(E word, E bits) { return word & ~bits; }
  template <class E> static constexpr bool ContainsAll(E word, E bits) { return (word & bits) == bits; }
  template <class E> static constexpr E Toggle(E word, E bits) { return word ^ bits; }

  // The same on ETags words under the authoring names. HasTags(x, None) is true for every x.
  static constexpr ETags SetTag(ETags _source, ETags _tag) { return _source | _tag; }
  static constexpr ETags UnsetTag(ETags _source, ETags _tag) { return _source & ~_tag; }
  static constexpr bool HasTags(ETags _source, ETags _tag) { return (_source & _tag) == _tag; }
  static constexpr ETags ToggleTag(ETags _source, ETags _tag) { return _source ^ _tag; }
};

}  // namespace Zuv
