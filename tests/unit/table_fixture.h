#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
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

namespace qimbo::testing {

// A started, connected client at a table, with helpers that build the server's frames and hand them to the
// core the way the receive stage does (decoder, then dispatcher).
class TableFixture : public ::testing::Test {
 protected:
  static constexpr const char* kLaunch = "alice$key$127.0.0.1$9000$Room 1$";

  void Start(int width = 1024, int height = 768, const std::string& launch = kLaunch) {
    fake.screen.width = width;
    fake.screen.height = height;
    client = std::make_unique<Client>(fake.services, "/game");
    shell::Startup(*client, launch);
    fake.clock.Advance(200);  // the connect stage sends the login request
  }

  Client& c() { return *client; }

  static net::CommandFrame Frame(int command, int seat = 0, std::array<int, 4> values = {}) {
    return testing::MakeFrame(command, seat, values);
  }
  static void PutText(net::CommandFrame& f, std::size_t at, const std::string& text) {
    testing::PutText(f, at, text);
  }
  static void PutLe(net::CommandFrame& f, std::size_t at, unsigned long long v, int bytes) {
    testing::PutLe(f, at, v, bytes);
  }

  // Through the receive ring, the decoder and the dispatcher, as one receive stage does it.
  void Dispatch(const net::CommandFrame& f) {
    client->link.ReceiveRing.PushFrame(f);
    net::DecodeFrame(*client);
    shell::DispatchFrame(*client);
  }

  static net::CommandFrame Profile(int seat, const std::string& account, const std::string& nickname,
                                   int sex = 1, const std::string& avatar = "m3", double coins = 500) {
    net::CommandFrame f = Frame(20, seat);
    PutText(f, 16, nickname);
    PutText(f, 48, avatar);
    f[64] = static_cast<std::uint8_t>(sex);
    PutLe(f, 96, static_cast<unsigned long long>(coins), 8);
    PutText(f, 168, account);
    return f;
  }

  // Accepted login, the four seat names (alice at seat `own`) and the four profiles: a seated table, cleared
  // for the first hand as the start button does (unless `reset` is false).
  void SeatTable(int own = 0, bool reset = true) {
    Dispatch(Frame(18, 0, {0, 0x17, 0, 1}));
    const char* names[4] = {"bob", "carol", "dave", "erin"};
    names[own] = "alice";
    for (int s = 0; s < 4; ++s) {
      net::CommandFrame f = Frame(3, 1 << s);
      PutText(f, 16, names[s]);
      Dispatch(f);
    }
    // The own profile comes with seat 15, which also lets the own seat start.
    for (int s = 0; s < 4; ++s)
      Dispatch(Profile(s == own ? 15 : 1 << s, names[s], std::string("nick-") + names[s]));
    if (reset) table::StartReset(*client);
  }

  // A new hand with the dealer at seat bit `dealer`, then the wild tile and a deal of `groups` groups of four
  // own tiles.
  void StartHand(int dealer, std::array<int, 4> dice = {3, 4, 2, 5}) {
    net::CommandFrame f = Frame(4, dealer, dice);
    Dispatch(f);
  }

  static net::CommandFrame Deal(int count, const std::vector<int>& tiles) {
    net::CommandFrame f = Frame(1, 0, {0, count, 0, 0});
    for (std::size_t k = 0; k < tiles.size() && k < 12; ++k) {
      f[16 + 2 * k] = static_cast<std::uint8_t>(tiles[k] >> 8);
      f[17 + 2 * k] = static_cast<std::uint8_t>(tiles[k] & 0xFF);
    }
    return f;
  }

  const scene::Control& Sprite(int n) { return client->scene.At("MJ_Image", n); }
  model::PositionRecord& Pos(int p) { return client->table.custom[static_cast<std::size_t>(p)]; }

  // Plugs in the recording item component, which also receives every frame the client does not handle itself.
  FakeItemPlugin& UsePlugin() {
    client->items.plugin = &plugin;
    return plugin;
  }

  FakeItemPlugin plugin;  // declared first of the three: it outlives the client that points at it
  FakePlatform fake;
  std::unique_ptr<Client> client;
};

}  // namespace qimbo::testing
