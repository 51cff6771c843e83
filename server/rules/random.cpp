#include "server/rules/random.h"

namespace qimbo::rules {

int Rng::Below(int n) {
  if (n <= 1) return 0;
  const std::uint64_t range = static_cast<std::uint64_t>(n);
  // 2^64 mod range: values below it belong to the incomplete block and are drawn again, so every result is
  // equally likely.
  const std::uint64_t threshold = (0 - range) % range;
  for (;;) {
    const std::uint64_t v = engine_();
    if (v >= threshold) return static_cast<int>(v % range);
  }
}

}  // namespace qimbo::rules
