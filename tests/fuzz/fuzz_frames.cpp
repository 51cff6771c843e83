// Arbitrary byte streams from the server: arrivals of any size, the heartbeat in between, every handler
// reached through the receive stage and the dispatcher. Nothing may read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "shell/client.h"
#include "shell/hall.h"
#include "shell/startup.h"
#include "support/fake_platform.h"

using namespace qimbo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  testing::FakePlatform fake;
  testing::FakeItemPlugin plugin;
  Client client(fake.services, "/game");
  // The first byte chooses the table: seat, watch mode, item component, screen size.
  const std::uint8_t setup = data[0];
  if (setup & 0x40) {
    fake.screen.width = 800;
    fake.screen.height = 600;
  }
  shell::Startup(client, (setup & 0x80) ? "w$k$127.0.0.1$1$Room$77" : "p$k$127.0.0.1$1$Room$");
  if (client.ended) return 0;
  client.table.custom[0].Seat = static_cast<std::uint8_t>(1u << (setup & 3));
  if (setup & 0x20) client.items.plugin = &plugin;
  client.shell.TableActive = (setup & 0x10) != 0;
  fake.clock.Advance(200);

  // The rest is a sequence of arrivals: one length byte (times four), then that many bytes. A length byte of
  // 255 is a message from the hall instead, chosen by the byte after it.
  static constexpr std::uint32_t kHallMessages[] = {22, 771, 1024, 1125, 1126, 274, 0};
  std::size_t at = 1;
  while (at < size && !client.ended) {
    if (data[at] == 255 && at + 1 < size) {
      shell::OnHallMessage(client, kHallMessages[data[at + 1] % std::size(kHallMessages)]);
      at += 2;
      fake.clock.Advance(50);
      continue;
    }
    const std::size_t want = static_cast<std::size_t>(data[at++]) * 4 + 1;
    const std::size_t n = want < size - at ? want : size - at;
    fake.socket.Deliver(std::vector<std::uint8_t>(data + at, data + at + n));
    at += n;
    fake.clock.Advance(50 * static_cast<long long>(1 + (n % 7)));
  }
  // Let every frame in the ring be handled.
  for (int i = 0; i < 130 && !client.ended && client.link.ReceiveRing.Unread() >= 272; ++i)
    fake.clock.Advance(100);
  return 0;
}
