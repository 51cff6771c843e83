#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "net/command_frame.h"
#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"
#include "support/frame_builder.h"

namespace qimbo::testing {

inline constexpr const char* kPlayerLaunch = "alice$secret$127.0.0.1$9000$Room 1$";

// A started client on fake platform services. Time moves only through Tick/Advance.
class ClientFixture : public ::testing::Test {
 protected:
  void Start(const std::string& launch = kPlayerLaunch) {
    client = std::make_unique<Client>(fake.services, "/game");
    shell::Startup(*client, launch);
  }

  // Starts and lets the connect stage send the login request (4 ticks).
  void StartConnected(const std::string& launch = kPlayerLaunch) {
    Start(launch);
    Tick(4);
    fake.socket.sent.clear();
  }

  void Tick(int n = 1) { fake.clock.Advance(50LL * n); }

  // Plugs in the recording item component, which also receives every frame the client does not handle itself.
  FakeItemPlugin& UsePlugin() {
    client->items.plugin = &plugin;
    return plugin;
  }

  static net::CommandFrame Frame(int command, std::uint8_t seat = 0, std::vector<int> values = {},
                                 std::uint8_t echo0 = 0, std::uint8_t echo1 = 0) {
    std::array<int, 4> four{};
    for (std::size_t i = 0; i < values.size() && i < 4; ++i) four[i] = values[i];
    net::CommandFrame f = MakeFrame(command, seat, four);
    f[260] = echo0;
    f[261] = echo1;
    return f;
  }

  void Deliver(const net::CommandFrame& f) {
    fake.socket.Deliver(std::vector<std::uint8_t>(f.begin(), f.end()));
  }

  FakePlatform fake;
  FakeItemPlugin plugin;
  std::unique_ptr<Client> client;
};

}  // namespace qimbo::testing
