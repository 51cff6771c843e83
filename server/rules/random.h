// The engine's random source: a 64-bit Mersenne twister with an explicit seed (its output sequence is fixed
// by the C++ standard) and our own reduction to a range, so a seed gives the same wall, dice and robot
// choices on every machine and standard library.
#pragma once

#include <cstdint>
#include <random>

namespace qimbo::rules {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t Next() { return engine_(); }
  // A uniform whole number 0..n-1 (n >= 1), by rejection so that no value is favoured.
  int Below(int n);
  // One die: 1..6.
  int Die() { return 1 + Below(6); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace qimbo::rules
