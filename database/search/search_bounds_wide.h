#pragma once
// The block-bound kernel: a lower bound of (pose cost + trajectory cost) for every block of a
// native copy, eight blocks per step (AVX2 + FMA + F16C, its own translation unit, chosen at run
// time) or one block at a time (the scalar reference, which also serves other CPUs).
//
// Everything arrives as plain pointers and floats prepared by the baseline code, so that the wide
// translation unit instantiates no shared inline function. The boxes, scales and facing ranges are
// IEEE half floats (binary16), rounded outward when they were built; both kernels widen them to
// float exactly (F16C in the wide one) and compute in float.

#include <cstdint>

namespace Zuv::bounds {

// One 3D feature: its boxes over the blocks and the desired point they are compared with.
// term = weight x max(0, distance(desired, box) - slack), squared after the slack when `squared`,
// with slack = scale[b] x scaleFactor + slackConstant (scale may be null).
struct Feature {
  // Chunk 0 of the box: lo x, y, z, hi x, y, z, 8 halves each, one after the other; the chunk of
  // entries 8i .. 8i + 7 follows `stride` x i halves later. `scale` and the facing ranges likewise.
  const std::uint16_t* box = nullptr;
  float desired[3] = {0.0f, 0.0f, 0.0f};
  float weight = 0.0f;
  bool squared = false;
  const std::uint16_t* scale = nullptr;
  float scaleFactor = 0.0f;
  float slackConstant = 0.0f;
};

// One facing angle: term = weight x max(0, smallest angle from desired to the range - slack), with
// slack = 1e-5 x (max(|lo|, |hi|) + |desired| + 360).
struct Facing {
  const std::uint16_t* low = nullptr;
  const std::uint16_t* high = nullptr;
  float desired = 0.0f;
  float weight = 0.0f;
};

struct Args {
  int begin = 0;   // first entry, a multiple of 8
  int blocks = 0;  // entries from `begin`, a multiple of 8
  int stride = 0;  // halves from one chunk of 8 entries to the next
  int featureCount = 0;
  Feature features[40];
  int facingCount = 0;
  Facing facings[12];
  float* out = nullptr;  // blocks floats
};

// True when this CPU runs the wide kernel (AVX2, FMA and F16C).
bool WideAvailable();
void Wide(const Args& args);
void Reference(const Args& args);

}  // namespace Zuv::bounds
