// Arbitrary proxy replies: whatever a SOCKS5 proxy (or something posing as one) answers, in whatever pieces,
// the handshake must not read or write out of bounds, and the game server's frames behind it must not either.
//
// Input: a sequence of arrivals, each a length byte and that many bytes (fewer at the end of the input); a
// length byte of 255 is the proxy hanging up instead. The table ticks 50 ms after every arrival.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"

using namespace qimbo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::FakePlatform fake;
  Client client(fake.services, "/game");
  shell::Startup(client, "alice$secret$10.1.2.3$8000$Room 1$5$127.0.0.1$1080$u$pw$");
  std::size_t at = 0;
  while (at < size && !client.ended) {
    const std::size_t length = data[at++];
    if (length == 255) {
      if (fake.socket.state == platform::kSocketConnected) fake.socket.PeerCloses();
    } else {
      const std::size_t n = length < size - at ? length : size - at;
      if (fake.socket.state == platform::kSocketConnected)
        fake.socket.Deliver(std::vector<std::uint8_t>(data + at, data + at + n));
      at += n;
    }
    fake.clock.Advance(50);
  }
  fake.clock.Advance(5000);
  return 0;
}
