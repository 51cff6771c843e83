#pragma once

// Every server command the client handles: code, name, handler. Adding a command is one line here and its
// handler in the folder of its subsystem. Codes not listed are handed to the item component (or dropped
// without it); 8 does nothing and 46 is special, see the dispatcher.
#define QIMBO_COMMANDS(X) \
  X(1, DealTiles)         \
  X(2, TileDiscarded)     \
  X(3, SeatNames)         \
  X(4, HandStart)         \
  X(5, TileDrawn)         \
  X(6, TurnPrompt)        \
  X(7, ClaimApplied)      \
  X(9, HandResult)        \
  X(14, WildTileReveal)   \
  X(15, HandReveal)       \
  X(16, TableStatus)      \
  X(17, ScoreDetail)      \
  X(18, LoginResult)      \
  X(19, ChatLine)         \
  X(20, PlayerInfo)       \
  X(21, PlayerLeft)       \
  X(22, GameOver)         \
  X(23, PlayerReady)      \
  X(26, DealerChallenge)  \
  X(27, DrawKongVote)     \
  X(29, ReconnectStatus)  \
  X(40, SeatSnapshot)     \
  X(41, WatchStart)       \
  X(91, OwnCoinsDelta)    \
  X(92, PlayerCoinsDelta)

namespace qimbo::commands {

enum class Command : int {
#define QIMBO_COMMAND_ENUM(code, name) name = code,
  QIMBO_COMMANDS(QIMBO_COMMAND_ENUM)
#undef QIMBO_COMMAND_ENUM
      Nothing = 8,
  ItemScoreReady = 46,
};

// The name of a command code ("TileDiscarded"), or null for a code the client does not handle itself.
const char* CommandName(int code);

}  // namespace qimbo::commands
