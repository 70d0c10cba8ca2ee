// Tag operations of ZuvAnimator: required tags, favour tags and multiplier, user-tag queries and
// idle traits, each by flag word, by tag number and by tag name.
//
// Tag number n stands for bit n - 1. Names are looked up in the current data's tables (TagNames,
// FavourTagNames, UserTagNames, IdleTraits), first exact (case-sensitive) match; without data or
// without a match the name forms change nothing (SetFavourTag by name excepted). Every shift is
// unsigned and in range: bit 31 is a valid tag (number 32).

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"

namespace Zuv {

namespace {

constexpr std::uint32_t Word(ETags tags) { return static_cast<std::uint32_t>(tags); }
constexpr ETags AsTags(std::uint32_t word) { return static_cast<ETags>(word); }

// Bit n - 1 for n in 1 ... 32, else 0.
constexpr std::uint32_t BitOfNumber(int n) { return n >= 1 && n <= 32 ? 1u << static_cast<unsigned>(n - 1) : 0u; }

// Bit (n - 1) modulo 32 (n = 0 gives bit 31, n = 33 bit 0).
constexpr std::uint32_t WrappedBitOfNumber(int n) {
  // Widening to 64 bits before subtracting keeps the lowest int from overflowing. The unsigned
  // mask then wraps negatives too: n = -1 gives -2, whose low five bits are 30, so bit 30.
  return 1u << (static_cast<unsigned>(static_cast<std::int64_t>(n) - 1) & 31u);
}

// The bit of a name in a table: the first equal entry; 0 when none (or no table).
std::uint32_t BitOfName(const std::vector<std::string>* table, const std::string& name) {
  // A null table is how callers pass on that there is no current data.
  if (!table) return 0u;
  for (size_t i = 0; i < table->size(); ++i)
    if ((*table)[i] == name) return TagBitOfIndex(static_cast<int>(i));
  // 0 works as "no tag": OR-ing it in, or AND-ing with its complement, leaves a word unchanged, so
  // the add and remove forms need no test of their own.
  return 0u;
}

}  // namespace

// ---- Required tags ------------------------------------------------------------------------------

void ZuvAnimator::SetRequiredTags(ETags a_tags) { m_desireRequiredTags = a_tags; }

// Replaces the whole word. Numbers are clamped, not rejected: -5 becomes 0 and so requires no tag,
// while 40 becomes 32 and requires bit 31.
void ZuvAnimator::SetRequiredTag(int a_tagId) {
  const int n = a_tagId < 0 ? 0 : (a_tagId > 32 ? 32 : a_tagId);
  m_desireRequiredTags = AsTags(BitOfNumber(n));
}

void ZuvAnimator::SetRequiredTag(const std::string& a_tagName) {
  const ZuvAnimData* data = CurrentAnimData();
  // The test matters because this form assigns: without it an unknown name would wipe the tags
  // already required.
  if (const std::uint32_t bit = BitOfName(data ? &data->TagNames : nullptr, a_tagName))
    m_desireRequiredTags = AsTags(bit);
}

// Only the desired word changes here. UpdateRequireTags compares it with m_requiredTags in phase 1
// and fetches the search data then, so several edits between two updates cost one fetch at most.
void ZuvAnimator::AddRequiredTags(ETags a_tags) { m_desireRequiredTags |= a_tags; }

// Out-of-range numbers add nothing here, whereas SetRequiredTag clamps them.
void ZuvAnimator::AddRequiredTag(int a_tagId) { m_desireRequiredTags |= AsTags(BitOfNumber(a_tagId)); }

void ZuvAnimator::AddRequiredTag(const std::string& a_tagName) {
  const ZuvAnimData* data = CurrentAnimData();
  m_desireRequiredTags |= AsTags(BitOfName(data ? &data->TagNames : nullptr, a_tagName));
}

void ZuvAnimator::RemoveRequiredTags(ETags a_tags) { m_desireRequiredTags &= ~a_tags; }

void ZuvAnimator::RemoveRequiredTag(int a_tagId) { m_desireRequiredTags &= ~AsTags(BitOfNumber(a_tagId)); }

void ZuvAnimator::RemoveRequiredTag(const std::string& a_tagName) {
  const ZuvAnimData* data = CurrentAnimData();
  m_desireRequiredTags &= ~AsTags(BitOfName(data ? &data->TagNames : nullptr, a_tagName));
}

void ZuvAnimator::AddAndRemoveRequiredTags(ETags a_tagsToAdd, ETags a_tagsToRemove) {
  // Removal comes first, so a tag in both arguments ends up set: 0110 with 0010 removed and 0011
  // added gives 0100, then 0111.
  m_desireRequiredTags = (m_desireRequiredTags & ~a_tagsToRemove) | a_tagsToAdd;
}

// Same order as the flag form: equal valid numbers leave that tag set.
void ZuvAnimator::AddAndRemoveRequiredTag(int a_tagIdToAdd, int a_tagIdToRemove) {
  m_desireRequiredTags &= ~AsTags(BitOfNumber(a_tagIdToRemove));
  m_desireRequiredTags |= AsTags(BitOfNumber(a_tagIdToAdd));
}

// Handles both names in one pass over the table. If both are the same name, its entry is set and
// then cleared, so the tag ends up removed, unlike in the flag and number forms.
void ZuvAnimator::AddAndRemoveRequiredTags(const std::string& a_tagNameToAdd, const std::string& a_tagNameToRemove) {
  const ZuvAnimData* data = CurrentAnimData();
  if (!data) return;
  std::uint32_t word = Word(m_desireRequiredTags);
  // Counts matching entries, not distinct names; the scan ends at two, so a repeated name uses up
  // both.
  int matches = 0;
  for (size_t i = 0; i < data->TagNames.size() && matches < 2; ++i) {
    const std::string& name = data->TagNames[i];
    const std::uint32_t bit = TagBitOfIndex(static_cast<int>(i));
    if (name == a_tagNameToAdd) {
      word |= bit;
      ++matches;
    }
    if (name == a_tagNameToRemove) {
      word &= ~bit;
      ++matches;
    }
  }
  m_desireRequiredTags = AsTags(word);
}

void ZuvAnimator::ClearRequiredTags() { m_desireRequiredTags = ETags::None; }

// ---- Favour tags --------------------------------------------------------------------------------

float ZuvAnimator::SearchFavourMultiplier() const {
  // The stored value may be 0, which SetFavourMultiplier allows. The lower limit is applied only
  // to the returned value, so the field keeps what was set.
  const float m = m_favourMultiplier;
  if (std::isnan(m)) return 1.0f;
  return m < k_minFavourMultiplier ? k_minFavourMultiplier : m;
}

void ZuvAnimator::SetFavourMultiplier(float a_favour) {
  // NaN would compare false both ways and pass through a clamp: it counts as "no bias".
  if (std::isnan(a_favour)) a_favour = 1.0f;
  // Negative values become 0 and positive infinity becomes the largest finite float, so the stored
  // multiplier is finite.
  m_favourMultiplier =
      a_favour < 0.0f ? 0.0f
                      : (a_favour > std::numeric_limits<float>::max() ? std::numeric_limits<float>::max() : a_favour);
}

void ZuvAnimator::SetFavourTags(ETags a_tag, float a_favour) {
  m_favourTags = a_tag;
  SetFavourMultiplier(a_favour);
}

void ZuvAnimator::SetFavourTag(int a_tagId, float a_favour) {
  // Wraps where SetRequiredTag clamps: 33 selects bit 0 here but bit 31 there, and 0 selects bit
  // 31 here but no tag there.
  m_favourTags = AsTags(WrappedBitOfNumber(a_tagId));
  SetFavourMultiplier(a_favour);
}

void ZuvAnimator::SetFavourTag(const std::string& a_tagName, float a_favour) {
  const ZuvAnimData* data = CurrentAnimData();
  const std::uint32_t bit = BitOfName(data ? &data->FavourTagNames : nullptr, a_tagName);
  // An unknown name drops the previous bias completely, and a_favour is ignored.
  if (bit == 0u) {
    ClearFavourTags();
    return;
  }
  m_favourTags = AsTags(bit);
  SetFavourMultiplier(a_favour);
}

// The multiplier stays as it is, so added tags share the one set earlier.
void ZuvAnimator::AddFavourTags(ETags a_tags) { m_favourTags |= a_tags; }

void ZuvAnimator::AddFavourTag(int a_tagId) { m_favourTags |= AsTags(BitOfNumber(a_tagId)); }

void ZuvAnimator::AddFavourTag(const std::string& a_tagName) {
  const ZuvAnimData* data = CurrentAnimData();
  m_favourTags |= AsTags(BitOfName(data ? &data->FavourTagNames : nullptr, a_tagName));
}

// Removing the last tag does not reset the multiplier; ClearFavourTags does both.
void ZuvAnimator::RemoveFavourTags(ETags a_tags) { m_favourTags &= ~a_tags; }

void ZuvAnimator::RemoveFavourTag(int a_tagId) { m_favourTags &= ~AsTags(BitOfNumber(a_tagId)); }

void ZuvAnimator::RemoveFavourTag(const std::string& a_tagName) {
  const ZuvAnimData* data = CurrentAnimData();
  m_favourTags &= ~AsTags(BitOfName(data ? &data->FavourTagNames : nullptr, a_tagName));
}

void ZuvAnimator::ClearFavourTags() {
  m_favourTags = ETags::None;
  m_favourMultiplier = 1.0f;
}

// ---- User tags ----------------------------------------------------------------------------------

bool ZuvAnimator::QueryUserTags(EUserTags a_queryTags) const { return HasAll(UserTags(), a_queryTags); }

// The number wraps as in SetFavourTag, so 0 asks about bit 31 and 33 about bit 0.
bool ZuvAnimator::QueryUserTag(int a_queryTagId) const {
  return (static_cast<std::uint32_t>(UserTags()) & WrappedBitOfNumber(a_queryTagId)) != 0u;
}

bool ZuvAnimator::QueryUserTag(const std::string& a_queryTagName) const {
  const ZuvAnimData* data = CurrentAnimData();
  const std::uint32_t bit = BitOfName(data ? &data->UserTagNames : nullptr, a_queryTagName);
  // An unknown name answers false, the same as a known tag that is not set.
  return bit != 0u && (static_cast<std::uint32_t>(UserTags()) & bit) != 0u;
}

// ---- Idle traits --------------------------------------------------------------------------------

void ZuvAnimator::SetIdleTraits(ETags a_traits) { m_idleTraits = a_traits; }

// Clamps like SetRequiredTag, so 0 or less clears the traits. The word is written directly, with
// no desired copy waiting for UpdateRequireTags.
void ZuvAnimator::SetIdleTrait(int a_traitId) {
  const int n = a_traitId < 0 ? 0 : (a_traitId > 32 ? 32 : a_traitId);
  m_idleTraits = AsTags(BitOfNumber(n));
}

void ZuvAnimator::SetIdleTrait(const std::string& a_traitName) {
  const ZuvAnimData* data = CurrentAnimData();
  // Assigned only on a match, so a misspelt name keeps the current traits.
  if (const std::uint32_t bit = BitOfName(data ? &data->IdleTraits : nullptr, a_traitName)) m_idleTraits = AsTags(bit);
}

void ZuvAnimator::AddIdleTraits(ETags a_traits) { m_idleTraits |= a_traits; }

// Numbers outside 1 to 32 leave the traits alone instead of being clamped.
void ZuvAnimator::AddIdleTrait(int a_traitId) { m_idleTraits |= AsTags(BitOfNumber(a_traitId)); }

void ZuvAnimator::AddIdleTrait(const std::string& a_traitName) {
  const ZuvAnimData* data = CurrentAnimData();
  m_idleTraits |= AsTags(BitOfName(data ? &data->IdleTraits : nullptr, a_traitName));
}

void ZuvAnimator::RemoveIdleTraits(ETags a_traits) { m_idleTraits &= ~a_traits; }

void ZuvAnimator::RemoveIdleTrait(int a_traitId) { m_idleTraits &= ~AsTags(BitOfNumber(a_traitId)); }

void ZuvAnimator::RemoveIdleTrait(const std::string& a_traitName) {
  const ZuvAnimData* data = CurrentAnimData();
  m_idleTraits &= ~AsTags(BitOfName(data ? &data->IdleTraits : nullptr, a_traitName));
}

void ZuvAnimator::ClearIdleTraits() { m_idleTraits = ETags::None; }

// Also resets the favour multiplier to 1, through ClearFavourTags. Required tags are cleared in
// the desired word only, so the search data follows at the next UpdateRequireTags.
void ZuvAnimator::ClearAllTags(bool a_includingIdleTraits) {
  ClearFavourTags();
  m_desireRequiredTags = ETags::None;
  if (a_includingIdleTraits) m_idleTraits = ETags::None;
}

}  // namespace Zuv
