#include "server/rules/settlement.h"

namespace qimbo::rules {

std::array<std::uint8_t, 51> ScoreDetailFields::Payload() const {
  return {};
}
int ChallengeFactor(const HandEvents&, int) {
  return 2;
}
Settlement Settle(const HandEvents&, const TableStakes&) {
  return {};
}

}  // namespace qimbo::rules
