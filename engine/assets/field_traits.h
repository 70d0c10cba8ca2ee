#pragma once
// Classification of field types for the field visitors (JSON, CBOR, copy, resolve, summary).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/asset_ref.h"
#include "engine/assets/fields.h"

namespace engine::detail {

template <class T> struct VectorTraits : std::false_type {};
template <class T, class A> struct VectorTraits<std::vector<T, A>> : std::true_type { using Element = T; };

template <class T> struct StdArrayTraits : std::false_type {};
template <class T, size_t N> struct StdArrayTraits<std::array<T, N>> : std::true_type {
  using Element = T;
  static constexpr size_t kSize = N;
};

template <class T> struct UniquePtrTraits : std::false_type {};
template <class T, class D> struct UniquePtrTraits<std::unique_ptr<T, D>> : std::true_type { using Element = T; };

template <class T> struct SharedPtrTraits : std::false_type {};
template <class T> struct SharedPtrTraits<std::shared_ptr<T>> : std::true_type { using Element = T; };

template <class T> struct AssetRefTraits : std::false_type {};
template <class T> struct AssetRefTraits<AssetRef<T>> : std::true_type {};

// glm vectors, quaternions and matrices: `kComponents` scalars of type Scalar.
template <class T> struct GlmTraits : std::false_type {};
template <glm::length_t L, class T, glm::qualifier Q> struct GlmTraits<glm::vec<L, T, Q>> : std::true_type {
  using Scalar = T;
  static constexpr size_t kComponents = static_cast<size_t>(L);
  static T& At(glm::vec<L, T, Q>& v, size_t i) { return v[static_cast<glm::length_t>(i)]; }
  static const T& At(const glm::vec<L, T, Q>& v, size_t i) { return v[static_cast<glm::length_t>(i)]; }
};
template <class T, glm::qualifier Q> struct GlmTraits<glm::qua<T, Q>> : std::true_type {
  using Scalar = T;
  static constexpr size_t kComponents = 4;
  // Stored x, y, z, w whatever GLM's member order.
  static T& At(glm::qua<T, Q>& q, size_t i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }
  static const T& At(const glm::qua<T, Q>& q, size_t i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }
};
template <glm::length_t C, glm::length_t R, class T, glm::qualifier Q>
struct GlmTraits<glm::mat<C, R, T, Q>> : std::true_type {
  using Scalar = T;
  static constexpr size_t kComponents = static_cast<size_t>(C * R);
  static T& At(glm::mat<C, R, T, Q>& m, size_t i) {
    return m[static_cast<glm::length_t>(i / R)][static_cast<glm::length_t>(i % R)];
  }
  static const T& At(const glm::mat<C, R, T, Q>& m, size_t i) {
    return m[static_cast<glm::length_t>(i / R)][static_cast<glm::length_t>(i % R)];
  }
};

template <class T> inline constexpr bool kIsQuat = false;
template <class T, glm::qualifier Q> inline constexpr bool kIsQuat<glm::qua<T, Q>> = true;

template <class T> inline constexpr bool kIsNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// Element types whose vectors are stored as one typed array of their scalars: numbers, and glm types
// whose memory is exactly their scalars in stored order.
template <class T> constexpr bool IsPackable() {
  if constexpr (kIsNumber<T>)
    return true;
  else if constexpr (GlmTraits<T>::value) {
    using S = typename GlmTraits<T>::Scalar;
    if constexpr (!kIsNumber<S> || sizeof(T) != GlmTraits<T>::kComponents * sizeof(S)) return false;
#ifdef GLM_FORCE_QUAT_DATA_WXYZ
    else if constexpr (kIsQuat<T>)
      return false;
#endif
    else
      return true;
  } else
    return false;
}

template <class T> struct PackTraits {
  using Scalar = T;
  static constexpr size_t kComponents = 1;
};
template <class T>
requires GlmTraits<T>::value struct PackTraits<T> {
  using Scalar = typename GlmTraits<T>::Scalar;
  static constexpr size_t kComponents = GlmTraits<T>::kComponents;
};

// Types copied by plain assignment and holding no references: scalars, strings, glm types and
// containers of them.
template <class T> constexpr bool IsLeaf() {
  if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> || GlmTraits<T>::value)
    return true;
  else if constexpr (VectorTraits<T>::value)
    return IsLeaf<typename VectorTraits<T>::Element>();
  else if constexpr (StdArrayTraits<T>::value)
    return IsLeaf<typename StdArrayTraits<T>::Element>();
  else
    return false;
}

template <class T> inline constexpr bool kUnsupportedField = false;

template <class T> const char* IntegerKindName() {
  if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) == 1)
      return "int8";
    else if constexpr (sizeof(T) == 2)
      return "int16";
    else if constexpr (sizeof(T) == 4)
      return "int32";
    else
      return "int64";
  } else {
    if constexpr (sizeof(T) == 1)
      return "uint8";
    else if constexpr (sizeof(T) == 2)
      return "uint16";
    else if constexpr (sizeof(T) == 4)
      return "uint32";
    else
      return "uint64";
  }
}

// "float", "int32", "vec3", "quat", "mat4", "list<record>", "array<float,4>", "ref", "object", ...
template <class T> std::string KindName() {
  if constexpr (std::is_same_v<T, bool>)
    return "bool";
  else if constexpr (std::is_same_v<T, float>)
    return "float";
  else if constexpr (std::is_same_v<T, double>)
    return "double";
  else if constexpr (std::is_integral_v<T>)
    return IntegerKindName<T>();
  else if constexpr (std::is_enum_v<T>)
    return "enum";
  else if constexpr (std::is_same_v<T, std::string>)
    return "string";
  else if constexpr (kIsQuat<T>)
    return "quat";
  else if constexpr (GlmTraits<T>::value) {
    using S = typename GlmTraits<T>::Scalar;
    std::string prefix = std::is_same_v<S, float>      ? ""
                         : std::is_same_v<S, double>   ? "d"
                         : std::is_same_v<S, int32_t>  ? "i"
                         : std::is_same_v<S, uint32_t> ? "u"
                                                       : "?";
    if constexpr (requires { T::length(); } && sizeof(T) == T::length() * sizeof(S)) {
      return prefix + "vec" + std::to_string(T::length());
    } else {
      constexpr size_t columns = static_cast<size_t>(T::length());
      constexpr size_t rows = GlmTraits<T>::kComponents / columns;
      if constexpr (columns == rows)
        return prefix + "mat" + std::to_string(columns);
      else
        return prefix + "mat" + std::to_string(columns) + "x" + std::to_string(rows);
    }
  } else if constexpr (VectorTraits<T>::value)
    return "list<" + KindName<typename VectorTraits<T>::Element>() + ">";
  else if constexpr (StdArrayTraits<T>::value)
    return "array<" + KindName<typename StdArrayTraits<T>::Element>() + "," + std::to_string(StdArrayTraits<T>::kSize) +
           ">";
  else if constexpr (AssetRefTraits<T>::value)
    return "ref";
  else if constexpr (UniquePtrTraits<T>::value || SharedPtrTraits<T>::value)
    return "object";
  else if constexpr (HasFields<T>)
    return "record";
  else
    static_assert(kUnsupportedField<T>, "unsupported field type");
}

}  // namespace engine::detail
