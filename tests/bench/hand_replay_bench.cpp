#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "net/command_frame.h"
#include "net/transport.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"
#include "support/frame_builder.h"
#include "table/table_reset.h"

namespace qimbo {
namespace {

using net::CommandFrame;

// One step of the script: a server frame, or the own player's discard click before the server's echo.
struct Step {
  CommandFrame frame{};
  bool ownClick = false;
};

// A whole hand at a seated table: login, seating, hand start, wild tile, the deal, each seat's thirteenth
// tile and the dealer's fourteenth, then `turns` turns going round the table (prompt, discard, next seat's
// draw).
std::vector<Step> ScriptedHand(int turns) {
  std::vector<Step> s;
  const auto add = [&](const CommandFrame& f) { s.push_back({f, false}); };
  add(testing::MakeFrame(18, 0, {0, 0x17, 0, 1}));
  const char* names[4] = {"alice", "bob", "carol", "dave"};
  for (int seat = 0; seat < 4; ++seat) {
    CommandFrame f = testing::MakeFrame(3, 1 << seat);
    testing::PutText(f, 16, names[seat]);
    add(f);
  }
  for (int seat = 0; seat < 4; ++seat) {
    CommandFrame f = testing::MakeFrame(20, seat == 0 ? 15 : 1 << seat);
    testing::PutText(f, 16, std::string("nick-") + names[seat]);
    testing::PutText(f, 48, "m3");
    f[64] = static_cast<std::uint8_t>(seat % 2);
    f[97] = 10;
    testing::PutText(f, 168, names[seat]);
    add(f);
  }
  add(testing::MakeFrame(16, 1, {0, 0, 0, 2}));
  add(testing::MakeFrame(4, 1, {3, 4, 2, 5}));
  add(testing::MakeFrame(14, 0, {1, 1, 0x85, 0x84}));
  CommandFrame deal = testing::MakeFrame(1, 0, {0, 12, 0, 0});
  for (std::size_t k = 0; k < 12; ++k) deal[17 + 2 * k] = static_cast<std::uint8_t>(0x41 + k % 9);
  add(deal);
  const int tiles[] = {0x81, 0x23, 0x47, 0x15, 0x86, 0x29, 0x11, 0x42, 0x88, 0x24};
  for (int seat = 0; seat < 4; ++seat) add(testing::MakeFrame(5, 1 << seat, {0, 0, 0, tiles[seat]}));
  add(testing::MakeFrame(5, 1, {0, 0, 0, tiles[4]}));  // the dealer's fourteenth
  for (int turn = 0; turn < turns; ++turn) {
    const int seat = turn % 4;
    const int tile = tiles[turn % 10];
    CommandFrame prompt = testing::MakeFrame(6, 1 << seat, {0x01, 0, 0, 0});
    prompt[100] = 15;
    add(prompt);
    if (seat == 0) s.push_back({{}, true});
    add(testing::MakeFrame(2, 1 << seat, {0, 0, 0, tile}));
    add(testing::MakeFrame(5, 1 << ((seat + 1) % 4), {0, 0, 0, tiles[(turn + 3) % 10]}));
  }
  return s;
}

// What the own discard click leaves behind: the newest tile out of the hand and in the middle of the table.
void OwnDiscardClick(Client& c) {
  model::PositionRecord& own = c.table.custom[0];
  if (own.handCount < 1) return;
  const int last = own.handStart + own.handCount - 1;
  c.table.LastDiscardSprite = own.slots[static_cast<std::size_t>(last)].sprite;
  c.table.LastDiscarderPosition = 0;
  --own.handCount;
}

void BM_HandReplay(benchmark::State& state) {
  const std::vector<Step> script = ScriptedHand(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    testing::FakePlatform fake;
    Client client(fake.services, "/game");
    shell::Startup(client, "alice$key$127.0.0.1$9000$Room 1$");
    // No heartbeat: frames go straight through the decoder and the dispatcher, and the fake clock makes every
    // pause of the animations free.
    client.TimerBong->SetEnabled(false);
    client.TimerKeepAlive->SetEnabled(false);
    for (const Step& step : script) {
      if (step.ownClick) {
        OwnDiscardClick(client);
        continue;
      }
      client.link.ReceiveRing.PushFrame(step.frame);
      net::DecodeFrame(client);
      shell::DispatchFrame(client);
      client.TimerKeepAlive->SetEnabled(false);
    }
    benchmark::DoNotOptimize(client.table.custom[0].handCount);
  }
  state.counters["frames"] = static_cast<double>(script.size());
}

BENCHMARK(BM_HandReplay)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qimbo
