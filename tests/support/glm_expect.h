/*
 * Checks each axis separately, so a failure shows which one differs; a and b are evaluated once,
 * eps three times.
 */
#pragma once
// Component-wise gtest comparison of GLM vectors.

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#define EXPECT_VEC3_NEAR(a, b, eps) \
  do {                              \
    const glm::vec3 va_ = (a);      \
    const glm::vec3 vb_ = (b);      \
    EXPECT_NEAR(va_.x, vb_.x, eps); \
    EXPECT_NEAR(va_.y, vb_.y, eps); \
    EXPECT_NEAR(va_.z, vb_.z, eps); \
  } while (0)
