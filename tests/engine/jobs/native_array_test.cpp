/*
 * Checks the life cycle of NativeArray: never created, created with zeroed elements, moved from
 * and disposed. An array that is not created reports length 0, so the tests keep that state apart
 * from a created array of length 0. Layout checks cover element packing and buffer alignment, and
 * writes made through a span must be visible through the index operator. The death tests at the
 * end are built only when ZUV_CHECKS is on, since they expect an index outside the range to stop
 * the process.
 */
#include "engine/jobs/native_array.h"

#include <type_traits>
#include <utility>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// A packed column-major 3x3 block, as the search data stores them: 36 bytes, no padding.
struct PackedMatrix3x3 {
  glm::vec3 c0;
  glm::vec3 c1;
  glm::vec3 c2;
};
static_assert(sizeof(PackedMatrix3x3) == 36);

TEST(NativeArray, DefaultIsNotCreated) {
  NativeArray<float> array;
  EXPECT_FALSE(array.IsCreated());
  EXPECT_EQ(array.Length(), 0);
  EXPECT_EQ(array.data(), nullptr);
  EXPECT_EQ(array.begin(), array.end());
  array.Dispose();  // harmless on a never-created array
  EXPECT_FALSE(array.IsCreated());
}

TEST(NativeArray, CreationZeroFillsEveryElementType) {
  NativeArray<float> floats(100);
  NativeArray<int> ints(7);
  NativeArray<unsigned> flags(3);
  NativeArray<PackedMatrix3x3> matrices(5);
  EXPECT_TRUE(floats.IsCreated());
  EXPECT_EQ(floats.Length(), 100);
  for (float value : floats) EXPECT_EQ(value, 0.0f);
  for (int value : ints) EXPECT_EQ(value, 0);
  for (unsigned value : flags) EXPECT_EQ(value, 0u);
  for (const PackedMatrix3x3& m : matrices) {
    EXPECT_EQ(m.c0, glm::vec3(0.0f));
    EXPECT_EQ(m.c1, glm::vec3(0.0f));
    EXPECT_EQ(m.c2, glm::vec3(0.0f));
  }
  // Packed: element i starts exactly 36 * i bytes in, so kernels may stride over raw floats.
  EXPECT_EQ(reinterpret_cast<const char*>(&matrices[4]) - reinterpret_cast<const char*>(matrices.data()), 4 * 36);
  // The buffer must start on a 64-byte boundary, stricter than float itself requires.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(floats.data()) % 64, 0u);
}

TEST(NativeArray, IndexedReadWriteAndSpans) {
  NativeArray<int> array(4);
  for (int i = 0; i < array.Length(); ++i) array[i] = i * 10;
  const NativeArray<int>& view = array;
  EXPECT_EQ(view[3], 30);
  std::span<const int> readOnly = view.AsReadOnly();
  // ASSERT ends the test here on a mismatch, because the next line would read past a shorter span.
  ASSERT_EQ(readOnly.size(), 4u);
  EXPECT_EQ(readOnly[2], 20);
  array.AsSpan()[1] = 99;
  EXPECT_EQ(array[1], 99);
}

TEST(NativeArray, ZeroLengthIsCreatedAndEmpty) {
  NativeArray<float> array(0);
  EXPECT_TRUE(array.IsCreated());
  EXPECT_EQ(array.Length(), 0);
  EXPECT_TRUE(array.AsSpan().empty());
  array.Dispose();
  EXPECT_FALSE(array.IsCreated());
}

TEST(NativeArray, NegativeLengthLogsAndStaysNotCreated) {
  LogCapture log;
  NativeArray<float> array(-3);
  EXPECT_FALSE(array.IsCreated());
  EXPECT_EQ(array.Length(), 0);
  // Comparing the whole list demands exactly one error as well as its exact text.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"NativeArray: negative length -3; the array is not created"});
}

TEST(NativeArray, DisposeIsIdempotent) {
  NativeArray<float> array(16);
  array.Dispose();
  EXPECT_FALSE(array.IsCreated());
  EXPECT_EQ(array.Length(), 0);
  EXPECT_EQ(array.data(), nullptr);
  array.Dispose();
  EXPECT_FALSE(array.IsCreated());
}

TEST(NativeArray, MoveOnlyTransfersOwnership) {
  static_assert(!std::is_copy_constructible_v<NativeArray<float>>);
  static_assert(!std::is_copy_assignable_v<NativeArray<float>>);
  NativeArray<float> a(8);
  a[7] = 2.5f;
  // Kept from before the move, so the later comparison proves that b took over this buffer instead
  // of copying the elements.
  const float* buffer = a.data();
  NativeArray<float> b(std::move(a));
  EXPECT_FALSE(a.IsCreated());  // NOLINT(bugprone-use-after-move): moved-from state is specified
  EXPECT_EQ(a.Length(), 0);
  EXPECT_TRUE(b.IsCreated());
  EXPECT_EQ(b.data(), buffer);
  EXPECT_EQ(b[7], 2.5f);

  NativeArray<float> c(2);
  c = std::move(b);  // frees c's old buffer
  EXPECT_EQ(c.Length(), 8);
  EXPECT_EQ(c[7], 2.5f);
  EXPECT_FALSE(b.IsCreated());  // NOLINT(bugprone-use-after-move)
  c = NativeArray<float>();
  EXPECT_FALSE(c.IsCreated());
}

#if defined(ZUV_CHECKS) && ZUV_CHECKS
TEST(NativeArrayDeathTest, OutOfRangeIndexStopsWithMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    int length;
    int index;
    const char* message;
  };
  // The messages are regular expressions, so the brackets of the half-open range are escaped.
  // Index 4 with length 4 is the first one past the end.
  const Case cases[] = {
      {4, 4, "index 4 is out of range \\[0, 4\\)"},
      {4, -1, "index -1 is out of range \\[0, 4\\)"},
      {0, 0, "index 0 is out of range \\[0, 0\\)"},
  };
  for (const Case& c : cases) {
    // Built outside EXPECT_DEATH so that only the index expression can satisfy it.
    NativeArray<int> array(c.length);
    EXPECT_DEATH((void)array[c.index], c.message) << c.length << " " << c.index;
  }
  NativeArray<int> disposed(3);
  disposed.Dispose();
  EXPECT_DEATH((void)disposed[0], "index 0 is out of range \\[0, 0\\)");
}
#endif

}  // namespace
}  // namespace engine
