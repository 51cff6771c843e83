// Arbitrary launch strings: whatever the hall (or a user) passes, start-up must not read or write out of
// bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/startup.h"
#include "state/client.h"
#include "state/launch_params.h"
#include "support/fake_platform.h"

using namespace qimbo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string launch(reinterpret_cast<const char*>(data), size);
  shell::ParseLaunchString(launch);
  testing::FakePlatform fake;
  Client client(fake.services, "/game");
  shell::Startup(client, launch);
  fake.clock.Advance(400);
  return 0;
}
