#include "commands/handlers.h"
#include "net/reconnect.h"
#include "state/client.h"
#include "table/player_panels.h"

namespace qimbo::commands {

// The reconnect answer and coin changes.
//
// Frame layouts (received):
// clang-format off
//   29 ReconnectStatus   byte 15 1 = the game is resumed, anything else refused
//   91 OwnCoinsDelta     byte 16 0 add / other subtract; bytes 17-24 the amount, least significant first
//   92 PlayerCoinsDelta  as 91, and bytes 25-41 the account name of the player whose coins change
// clang-format on

namespace {

// The signed amount of a coin change, accumulated as a floating-point number as the coins are held.
double CoinChange(const net::CommandFrame& msg) {
  double a = msg[24];
  for (int i = 23; i >= 17; --i) a = a * 256 + msg[static_cast<std::size_t>(i)];
  return msg[16] != 0 ? -a : a;
}

// Coins never go below nothing; the panel's coin label follows.
void ChangeCoins(Client& c, int p, double change) {
  double& coins = c.table.profiles[static_cast<std::size_t>(p)].coins;
  coins += change;
  if (coins < 0) coins = 0;
  c.scene.SetText(c.scene.At("Cash", p), table::FormatNumber(coins) + "金币");
}

}  // namespace

void HandleReconnectStatus(Client& c, net::CommandRecord&) {
  net::OnReconnectStatus(c);
}

void HandleOwnCoinsDelta(Client& c, net::CommandRecord&) {
  ChangeCoins(c, 0, CoinChange(c.link.Msg));
}

void HandlePlayerCoinsDelta(Client& c, net::CommandRecord&) {
  const std::string account = net::DecodeGbkText(std::span<const std::uint8_t>(c.link.Msg).subspan(25, 17));
  if (account.empty()) return;  // an empty seat has no account to match
  for (int q = 1; q < 4; ++q) {
    if (c.table.profiles[static_cast<std::size_t>(q)].accountName != account) continue;
    ChangeCoins(c, q, CoinChange(c.link.Msg));
    return;
  }
}

}  // namespace qimbo::commands
