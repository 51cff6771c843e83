#include "server/rules/patterns.h"

namespace qimbo::rules {

int PatternMultiplier(Pattern) {
  return 1;
}
const char* PatternName(Pattern) {
  return "";
}
PatternResult EvaluateWin(const WinContext&) {
  return {};
}
PatternBytes BytesFor(const std::vector<Pattern>&) {
  return {};
}
std::string PatternText(const PatternBytes&) {
  return {};
}

}  // namespace qimbo::rules
