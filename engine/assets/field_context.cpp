/*
 * Keeps the running state that bounds a read: the path that Fail puts into its error text, the
 * nesting count and the budget that Charge spends down.
 */
#include "engine/assets/field_context.h"

#include <limits>

namespace engine {

FieldContext::FieldContext(size_t inputBytes) {
  constexpr size_t kBase = size_t{64} << 20;
  constexpr size_t kPerByte = 64;
  // The test divides instead of multiplying, so the sum cannot wrap; 1 MiB of input gives 64 + 64
  // = 128 MiB.
  m_budget = inputBytes > (std::numeric_limits<size_t>::max() - kBase) / kPerByte ? std::numeric_limits<size_t>::max()
                                                                                  : kBase + inputBytes * kPerByte;
}

std::string FieldContext::PathText() const {
  std::string text;
  for (const auto& segment : m_path) {
    if (!segment.isIndex) {
      if (!text.empty()) text += '.';
      text += segment.name;
    } else {
      text += '[';
      text += std::to_string(segment.index);
      text += ']';
    }
  }
  return text;
}

void FieldContext::Enter() {
  if (++m_depth > kMaxNesting) {
    // FieldDepthScope's destructor does not run when its constructor throws, so the count is
    // undone here.
    --m_depth;
    Fail("nesting deeper than " + std::to_string(kMaxNesting) + " levels");
  }
}

void FieldContext::Charge(size_t bytes) {
  if (bytes > m_budget) Fail("element counts need more memory than a file of this size may use");
  m_budget -= bytes;
}

void FieldContext::Fail(const std::string& what) const {
  const std::string path = PathText();
  throw FieldError(path.empty() ? what : "field " + path + ": " + what);
}

}  // namespace engine
