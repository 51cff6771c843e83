#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "shell/input.h"
#include "table/geometry.h"
#include "unit/table_fixture.h"

namespace qimbo::testing {

// A frame the client queued for the server, read back from its send ring.
struct Queued {
  int command = 0;
  int seat = 0;
  std::array<int, 4> value{};
};

// A seated table (own seat 0, bit 1; position 1 is seat bit 8, 2 bit 4, 3 bit 2) where the own hand can be
// dealt as the test needs it and the player's clicks and the server's offers are fed through the entry
// points. The wild tile is white and the turned-up tile green unless a test names others, so the suits sort
// plainly.
class ActionTable : public TableFixture {
 protected:
  static constexpr int kDefaultWild = 0x17;
  static constexpr int kDefaultIndicator = 0x16;

  void SetUp() override {
    Start();
    SeatTable(0);
  }

  // A new hand (the own seat deals when `dealer`) with these own tiles: the first twelve dealt, the rest
  // drawn one by one after the other seats' thirteenth. The opening hand is shown sorted once complete.
  void DealOwn(const std::vector<int>& tiles, bool dealer = true, int wild = kDefaultWild,
               int indicator = kDefaultIndicator) {
    StartHand(dealer ? 1 : 2);
    Dispatch(Frame(14, 0, {1, 1, wild, indicator}));
    Dispatch(Deal(12, std::vector<int>(tiles.begin(), tiles.begin() + 12)));
    for (int seat : {2, 4, 8}) Draw(seat);
    for (std::size_t k = 12; k < tiles.size(); ++k) Draw(1, tiles[k]);
    c().shell.TableActive = true;
    c().view.ButtonLocked[2] = -1;  // a hand is in play
    Drain();
  }

  void Draw(int seat, int tile = 0) { Dispatch(Frame(5, seat, {0, 0, 0, tile})); }

  // The server's prompt to the own seat: the offered claims, 上台 and 独暴 (with its listed tiles).
  void OwnTurn(int flags, bool stage = false, std::vector<int> blastTiles = {}, int seconds = 10) {
    net::CommandFrame f = Frame(6, 1, {flags, 0, stage ? 1 : 0, blastTiles.empty() ? 0 : 1});
    f[16] = static_cast<std::uint8_t>(blastTiles.size());
    for (std::size_t k = 0; k < blastTiles.size(); ++k) f[17 + k] = static_cast<std::uint8_t>(blastTiles[k]);
    f[100] = static_cast<std::uint8_t>(seconds);
    Dispatch(f);
  }

  // Another seat's discard (seat bit), which the own seat may then be offered.
  void OtherDiscard(int seat, int tile) {
    Draw(seat);
    Dispatch(Frame(2, seat, {0, 0, 0, tile}));
  }

  // Everything queued since the last call, oldest first.
  std::vector<Queued> Drain() {
    std::vector<Queued> out;
    auto& ring = c().link.SendRing;
    while (ring.Unread() >= net::kFrameSize) {
      net::CommandFrame f;
      ring.TakeFrame(f);
      Queued q;
      q.command = f[3];
      q.seat = f[6];
      for (std::size_t i = 0; i < 4; ++i) q.value[i] = f[8 + 2 * i] << 8 | f[9 + 2 * i];
      out.push_back(q);
    }
    return out;
  }
  std::vector<int> DrainCommands() {
    std::vector<int> out;
    for (const Queued& q : Drain()) out.push_back(q.command);
    return out;
  }

  void Click(std::string_view name, int index = -1) { shell::OnControlClick(c(), name, index); }
  void Hover(std::string_view name, int index = -1, double x = 0, double y = 0) {
    shell::OnControlHover(c(), name, index, x, y);
  }

  model::PositionRecord& Own() { return Pos(0); }
  int TileAt(int slot) { return Own().slots[static_cast<std::size_t>(slot)].tile; }
  int SpriteAt(int slot) { return Own().slots[static_cast<std::size_t>(slot)].sprite; }
  int FirstSlotOf(int tile) {
    for (int i = Own().handStart; i < Own().handStart + Own().handCount; ++i) {
      if (TileAt(i) == tile) return i;
    }
    return -1;
  }
  std::vector<int> HandTiles() {
    std::vector<int> out;
    for (int i = Own().handStart; i < Own().handStart + Own().handCount; ++i) out.push_back(TileAt(i));
    return out;
  }
  const scene::Control& Control(std::string_view name, int index = -1) { return c().scene.At(name, index); }
  double HandY() { return Own().handY; }
};

// Tiles by name: dots, characters, bamboo, winds and dragons.
constexpr int Dots(int r) {
  return 0x80 + r;
}
constexpr int Chars(int r) {
  return 0x40 + r;
}
constexpr int Bamboo(int r) {
  return 0x20 + r;
}
inline constexpr int kEast = 0x11, kSouth = 0x12, kWest = 0x13, kNorth = 0x14;
inline constexpr int kRed = 0x15, kGreen = 0x16, kWhite = 0x17;

}  // namespace qimbo::testing
