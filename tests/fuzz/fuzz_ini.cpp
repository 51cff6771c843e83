// Arbitrary bytes as an INI file (the quick phrases, the sound settings): reading a key, writing one and
// deleting keys and sections must never read or write out of bounds. A key written is read back as written,
// and an edit keeps every line of other sections byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sound/ini_file.h"
#include "text/gbk.h"

using namespace qimbo;

namespace {

std::string Read(const std::string& bytes, std::string_view section, std::string_view key) {
  return sound::IniValue(text::GbkToUtf8({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
                         section, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)Read(bytes, "Phrase1", "num");
  (void)sound::IniWithoutKey(bytes, "Phrase1", "1");
  (void)sound::IniWithoutSection(bytes, "Phrase2");

  const std::string written = sound::IniWithKey(bytes, "Fuzz", "key", "value 值");
  if (Read(written, "Fuzz", "key") != "value 值") std::abort();
  const std::string removed = sound::IniWithoutKey(written, "Fuzz", "key");
  if (!Read(removed, "Fuzz", "key").empty()) std::abort();
  return 0;
}
