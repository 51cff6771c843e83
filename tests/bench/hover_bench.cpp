// The pointer moving over the own hand: every move runs the hover rules, so they must stay cheap and must not
// make the window paint again when nothing changed.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "access/table_reading.h"
#include "aids/aids.h"
#include "commands/dispatcher.h"
#include "net/command_frame.h"
#include "net/transport.h"
#include "shell/input.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"
#include "support/frame_builder.h"

namespace qimbo {
namespace {

using net::CommandFrame;

// A seated table in the middle of the own (dealer's) first turn with fourteen tiles in hand.
struct OwnTurnTable {
  testing::FakePlatform fake;
  std::unique_ptr<Client> client;

  OwnTurnTable() {
    client = std::make_unique<Client>(fake.services, "/game");
    Client& c = *client;
    shell::Startup(c, "alice$key$127.0.0.1$9000$Room 1$");
    c.TimerBong->SetEnabled(false);
    const auto dispatch = [&](const CommandFrame& f) {
      c.link.ReceiveRing.PushFrame(f);
      net::DecodeFrame(c);
      shell::DispatchFrame(c);
    };
    dispatch(testing::MakeFrame(18, 0, {0, 0x17, 0, 1}));
    const char* names[4] = {"alice", "bob", "carol", "dave"};
    for (int seat = 0; seat < 4; ++seat) {
      CommandFrame f = testing::MakeFrame(3, 1 << seat);
      testing::PutText(f, 16, names[seat]);
      dispatch(f);
    }
    for (int seat = 0; seat < 4; ++seat) {
      CommandFrame f = testing::MakeFrame(20, seat == 0 ? 15 : 1 << seat);
      testing::PutText(f, 16, std::string("nick-") + names[seat]);
      testing::PutText(f, 168, names[seat]);
      dispatch(f);
    }
    dispatch(testing::MakeFrame(4, 1, {3, 4, 2, 5}));
    dispatch(testing::MakeFrame(14, 0, {1, 1, 0x17, 0x16}));
    CommandFrame deal = testing::MakeFrame(1, 0, {0, 12, 0, 0});
    for (std::size_t k = 0; k < 12; ++k) deal[17 + 2 * k] = static_cast<std::uint8_t>(0x41 + k % 9);
    dispatch(deal);
    for (int seat : {2, 4, 8}) dispatch(testing::MakeFrame(5, seat));
    dispatch(testing::MakeFrame(5, 1, {0, 0, 0, 0x81}));
    dispatch(testing::MakeFrame(5, 1, {0, 0, 0, 0x23}));
    CommandFrame prompt = testing::MakeFrame(6, 1, {0x01, 0, 0, 0});
    prompt[100] = 15;
    dispatch(prompt);
    c.shell.TableActive = true;
    c.view.ButtonLocked[2] = -1;
  }

  // What the window reports for a pointer at (x, y): the own tile under it, or the bare table.
  void MoveTo(double x, double y) {
    Client& c = *client;
    const model::PositionRecord& own = c.table.custom[0];
    for (int i = own.handStart; i < own.handStart + own.handCount; ++i) {
      const int sprite = own.slots[static_cast<std::size_t>(i)].sprite;
      const scene::Control& s = c.scene.At("MJ_Image", sprite);
      if (x >= s.x && x < s.x + s.w && y >= s.y && y < s.y + s.h) {
        shell::OnControlHover(c, "MJ_Image", sprite, x, y);
        return;
      }
    }
    shell::OnControlHover(c, "Pic1", -1, x, y);
  }
};

// A sweep along the hand: tiles rise and fall as the pointer crosses them.
void BM_HoverSweepOverHand(benchmark::State& state) {
  OwnTurnTable table;
  const double y = table.client->table.custom[0].handY + 30;
  double x = 0;
  for (auto _ : state) {
    table.MoveTo(x, y);
    x += 3;
    if (x > 900) x = 0;
  }
  benchmark::DoNotOptimize(table.client->scene.Revision());
}
BENCHMARK(BM_HoverSweepOverHand);

// The pointer wanders inside one raised tile: nothing changes, nothing is painted again.
void BM_HoverStillOverTile(benchmark::State& state) {
  OwnTurnTable table;
  const model::PositionRecord& own = table.client->table.custom[0];
  const double x = own.handX + table.client->table.TileWidths[0] * (own.handStart + 3) + 5;
  const double y = own.handY + 30;
  table.MoveTo(x, y);
  const unsigned long long before = table.client->scene.Revision();
  double dx = 0;
  for (auto _ : state) {
    table.MoveTo(x + dx, y);
    dx = dx > 20 ? 0 : dx + 1;
  }
  state.counters["repaints"] = static_cast<double>(table.client->scene.Revision() - before);
}
BENCHMARK(BM_HoverStillOverTile);

// The pointer crosses the bare table away from the hand.
void BM_HoverBareTable(benchmark::State& state) {
  OwnTurnTable table;
  table.MoveTo(500, 100);
  const unsigned long long before = table.client->scene.Revision();
  double x = 400;
  for (auto _ : state) {
    table.MoveTo(x, 100);
    x = x > 600 ? 400 : x + 1;
  }
  state.counters["repaints"] = static_cast<double>(table.client->scene.Revision() - before);
}
BENCHMARK(BM_HoverBareTable);

// The player's aids after a frame changed the table elsewhere (a discard laid, a label changed): the own hand
// is as it was, so the solver's answer is reused and only the aids' places are checked.
void BM_AidsAfterATableChange(benchmark::State& state) {
  OwnTurnTable table;
  Client& c = *table.client;
  scene::Control& label = c.scene.At("Sysmsg", 0);
  bool flip = false;
  for (auto _ : state) {
    c.scene.SetText(label, (flip = !flip) ? "a" : "b");
    aids::RefreshAids(c);
  }
}
BENCHMARK(BM_AidsAfterATableChange);

// The same when the own hand itself changed: the solver runs for every discard of the fourteen tiles.
void BM_AidsAfterTheOwnHandChanged(benchmark::State& state) {
  OwnTurnTable table;
  Client& c = *table.client;
  model::TileSlot& first = c.table.custom[0].slots[static_cast<std::size_t>(c.table.custom[0].handStart)];
  const std::int16_t tile = first.tile;
  bool flip = false;
  for (auto _ : state) {
    first.tile = (flip = !flip) ? tile : static_cast<std::int16_t>(0x11);
    c.scene.SetText(c.scene.At("Sysmsg", 0), flip ? "a" : "b");
    aids::RefreshAids(c);
  }
  first.tile = tile;
}
BENCHMARK(BM_AidsAfterTheOwnHandChanged);

// What a screen reader is told: the moment looked at after every scene change while a reader listens, and
// the whole reading, taken only when the reader asks after a change.
void BM_ScreenReaderMoment(benchmark::State& state) {
  OwnTurnTable table;
  for (auto _ : state) benchmark::DoNotOptimize(access::Watch(*table.client));
}
BENCHMARK(BM_ScreenReaderMoment);

void BM_ScreenReaderReading(benchmark::State& state) {
  OwnTurnTable table;
  for (auto _ : state) benchmark::DoNotOptimize(access::ReadTable(*table.client));
}
BENCHMARK(BM_ScreenReaderReading);

}  // namespace
}  // namespace qimbo
