// The server's table played without sockets: robots to the end of a game, a scripted player at one seat that
// checks every frame it is sent, dropped links and the reconnect ticket.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <set>

#include "net/command_frame.h"
#include "server/game/state_file.h"
#include "server/game/table.h"
#include "server/rules/tiles.h"

namespace qimbo::game {
namespace {

int Kind(int tile) {
  return rules::KindIndex(static_cast<rules::Tile>(tile));
}

TableOptions FastOptions(std::uint64_t seed, int hands) {
  TableOptions o;
  o.seed = seed;
  o.hands = hands;
  o.robotMs = 0;
  o.seatWaitMs = 100;
  o.turnSeconds = 2;
  o.graceMs = 500;
  o.readyWaitMs = 1000;
  return o;
}

std::string Account(const char* name) {
  return std::string(name);
}

// Runs the table's clock from deadline to deadline until the game is over (or gives up).
void RunToEnd(Table& t, std::int64_t& now) {
  for (int guard = 0; guard < 100000 && !t.Over(); ++guard) {
    const auto next = t.NextDeadline();
    ASSERT_TRUE(next.has_value()) << "the table stopped waiting for nothing";
    now = std::max(now, *next);
    t.Advance(now);
    t.TakeOutput();
  }
}

TEST(GameTable, RobotsPlayAWholeGameAndTheCoinsAddUp) {
  Table t(0, FastOptions(7, 8));
  std::int64_t now = 0;
  const int seat = t.Sit(Account("jane"), now);
  ASSERT_EQ(seat, 0);
  now = 100;
  t.Advance(now);
  ASSERT_TRUE(t.Started());
  t.Drop(seat, now);  // from here the whole table is robots
  RunToEnd(t, now);
  ASSERT_TRUE(t.Over());
  ASSERT_EQ(t.Hands().size(), 8u);
  std::array<std::int64_t, 4> coins{10000, 10000, 10000, 10000};
  int wins = 0;
  for (const HandRecord& h : t.Hands()) {
    EXPECT_EQ(std::accumulate(h.change.begin(), h.change.end(), std::int64_t{0}), 0) << "hand " << h.number;
    for (std::size_t s = 0; s < 4; ++s) {
      coins[s] += h.change[s];
      EXPECT_EQ(coins[s], h.coins[s]);
      EXPECT_GE(h.coins[s], 0);
    }
    wins += h.winner >= 0 ? 1 : 0;
  }
  EXPECT_EQ(coins, t.Coins());
  EXPECT_GT(wins, 0) << "eight hands and nobody ever won";
  EXPECT_EQ(t.Refused(), 0);
}

TEST(GameTable, TheSameSeedPlaysTheSameGame) {
  const auto play = [](std::uint64_t seed) {
    Table t(0, FastOptions(seed, 3));
    std::int64_t now = 0;
    t.Drop(t.Sit("p", now), 0);  // before the start the seat is given up again
    t.Sit("p", now);
    t.Advance(now = 100);
    t.Drop(0, now);
    RunToEnd(t, now);
    std::vector<std::int64_t> result;
    for (const HandRecord& h : t.Hands()) {
      result.push_back(h.winner);
      result.insert(result.end(), h.change.begin(), h.change.end());
    }
    return result;
  };
  EXPECT_EQ(play(11), play(11));
  EXPECT_NE(play(11), play(12));
}

// A player at seat 0 who reads the frames as the client does: own tiles from the deal and the draws, the
// echoes of the own discards and melds; throws the newest tile, passes every claim, presses Start after each
// settlement.
class ScriptedPlayer {
 public:
  explicit ScriptedPlayer(int seat) : seat_(seat) {}

  // Handles one frame; answers go to `replies`.
  void Read(const net::CommandFrame& f, std::vector<net::CommandFrame>& replies) {
    const net::CommandRecord r = net::DecodeHeader(f);
    commands.insert(r.command);
    // As the client does: every frame but the reconnect answer sets the echo pair.
    if (r.command != 29) echo = static_cast<std::uint16_t>(f[260] | (f[261] << 8));
    const int seatBits = r.Seat;
    if (r.command != 1 && r.command != 14 && r.command != 22 && r.command != 27 && r.command != 29) {
      // 15 and 0 only in profiles: the player's own first one, and a newcomer whose seat is not told yet.
      const bool profile = r.command == 20 && (seatBits == 0 || seatBits == 15);
      EXPECT_TRUE(profile || seatBits == 1 || seatBits == 2 || seatBits == 4 || seatBits == 8)
          << "command " << r.command << " seat " << seatBits;
    }
    const bool own = seatBits == (1 << seat_);
    switch (r.command) {
      case 4:
        hand.clear();
        ownPrompts = 0;
        EXPECT_GE(r.value[0], 1);
        EXPECT_LE(r.value[3], 6);
        break;
      case 14:
        EXPECT_EQ(r.value[2], rules::WildFromIndicator(static_cast<rules::Tile>(r.value[3])));
        break;
      case 1:
        EXPECT_EQ(r.value[1], 4);
        for (int i = 0; i < 4; ++i) {
          const int tile = f[17 + 2 * static_cast<std::size_t>(i)];
          EXPECT_GE(Kind(tile), 0);
          hand.push_back(tile);
        }
        break;
      case 5:
        if (own) {
          EXPECT_GE(Kind(r.value[3]), 0);
          hand.push_back(r.value[3]);
        } else {
          EXPECT_EQ(r.value[3], 0) << "another seat's draw must stay hidden";
        }
        break;
      case 2:
        if (own) {
          const auto it = std::find(hand.begin(), hand.end(), r.value[3]);
          ASSERT_NE(it, hand.end());
          hand.erase(it);
        }
        break;
      case 6:
        if (!own) break;
        ++ownPrompts;
        EXPECT_EQ(f[100], 2);
        if (hand.size() % 3 == 2) {
          replies.push_back(Frame(7, {1, 0, 0, 0}));
          replies.push_back(Frame(2, {0, 0, 0, hand.back() | 0x4000}));
        } else {
          replies.push_back(Frame(7, {1, 0, 0, 0}));
        }
        break;
      case 9: {
        std::int64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v * 256 + f[16 + static_cast<std::size_t>(i)];
        results.push_back(v);
        break;
      }
      case 91:
      case 92: {
        double amount = 0;
        for (int i = 7; i >= 0; --i) amount = amount * 256 + f[17 + static_cast<std::size_t>(i)];
        if (f[16] != 0) amount = -amount;
        int s = seat_;
        if (r.command == 92) {
          const std::string name(reinterpret_cast<const char*>(&f[25]));
          s = name.size() == 7 && name.rfind("robot", 0) == 0 ? name[6] - '0' : -1;
        }
        EXPECT_GE(s, 0);
        if (s >= 0) shownCoins[static_cast<std::size_t>(s)] += amount;
        ++reliefs;
        break;
      }
      case 15:
        for (int v : r.value)
          revealed[static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(seatBits)))] += v != 0;
        break;
      case 17: {
        if (details % 4 == 0) {
          reveals.push_back(revealed);
          revealed = {};
        }
        levels.emplace_back(reinterpret_cast<const char*>(&f[45]),
                            strnlen(reinterpret_cast<const char*>(&f[45]), 16));
        double change = 0;
        for (int i = 7; i >= 0; --i) change = change * 256 + f[36 + static_cast<std::size_t>(i)];
        if (f[44] == 2) change = -change;
        const int s = __builtin_ctz(static_cast<unsigned>(seatBits));
        shownCoins[static_cast<std::size_t>(s)] =
            std::max(0.0, shownCoins[static_cast<std::size_t>(s)] + change);
        if (++details % 4 == 0 && pressesStart) replies.push_back(Frame(16, {0, 0, 0, 1}));
        break;
      }
      case 22:
        gameOver = true;
        break;
      case 16:
        if (r.value[3] == 2) {
          for (int i = 3; i >= 0; --i) ticket = ticket * 256 + f[268 + static_cast<std::size_t>(i)];
        }
        break;
      case 26:
        // Challenges the dealer whenever asked, and as dealer answers every challenge.
        if (own && r.value[1] == 1) replies.push_back(Frame(26, {0, 2, 0, 1}));
        if (own && r.value[1] == 5) replies.push_back(Frame(26, {0, 6, 0, 1}));
        if (r.value[1] == 0 && r.value[3] == 1) ++challenges;
        break;
      case 27:
        if (r.value[3] == 0) {
          replies.push_back(Frame(27, {0, 0, 0, 1}));
        } else {
          voteResult = r.value[3];
        }
        break;
      default:
        break;
    }
  }

  net::CommandFrame Frame(int command, std::array<int, 4> v) const {
    net::CommandRecord r;
    r.command = static_cast<std::int16_t>(command);
    r.Seat = static_cast<std::uint8_t>(1 << seat_);
    for (std::size_t i = 0; i < 4; ++i) r.value[i] = static_cast<std::int16_t>(v[i]);
    net::CommandFrame f{};
    net::EncodeHeader(r, f);
    return f;
  }

  std::vector<int> hand;
  std::set<int> commands;
  bool pressesStart = true;                 // after every sheet
  std::array<int, 4> revealed{};            // tiles of the running hand's reveal, by seat
  std::vector<std::array<int, 4>> reveals;  // per hand
  std::vector<std::string> levels;          // bytes 45-60 of every score detail, in order
  std::vector<std::int64_t> results;
  std::array<double, 4> shownCoins{10000, 10000, 10000, 10000};
  void StartWith(double coins) { shownCoins.fill(coins); }
  int details = 0;
  int reliefs = 0;
  std::uint32_t ticket = 0;
  std::uint16_t echo = 0;
  int ownPrompts = 0;  // in the running hand
  int challenges = 0;
  int voteResult = 0;
  bool gameOver = false;

 private:
  int seat_;
};

// Passes the table's frames to the player and its answers back, advancing the clock when nobody has anything
// to say, until `stop` holds or the player's link is closed. Answers whether the link was closed.
bool Play(Table& t, ScriptedPlayer& player, std::int64_t& now, const std::function<bool()>& stop = {}) {
  for (int guard = 0; guard < 200000; ++guard) {
    if (stop && stop()) return false;
    std::vector<net::CommandFrame> replies;
    for (const Outgoing& o : t.TakeOutput()) {
      EXPECT_EQ(o.seat, 0);
      if (o.close) return true;
      player.Read(o.frame, replies);
    }
    for (const net::CommandFrame& r : replies) t.Receive(0, r, now);
    if (!replies.empty()) continue;
    const auto next = t.NextDeadline();
    if (!next) return false;
    now = std::max(now, *next);
    t.Advance(now);
  }
  return false;
}

void ExpectSameCoins(const ScriptedPlayer& player, const Table& t) {
  for (std::size_t s = 0; s < 4; ++s) EXPECT_EQ(player.shownCoins[s], static_cast<double>(t.Coins()[s])) << s;
}

TEST(GameTable, APlayerSeesEveryHandAndTheSameCoinsAsTheTable) {
  Table t(0, FastOptions(3, 4));
  ScriptedPlayer player(0);
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now), 0);
  EXPECT_TRUE(Play(t, player, now));
  EXPECT_TRUE(player.gameOver);
  EXPECT_EQ(t.Hands().size(), 4u);
  EXPECT_EQ(player.details, 16);
  EXPECT_EQ(t.Readies(0), 4);
  EXPECT_EQ(t.Refused(), 0);
  ExpectSameCoins(player, t);
  for (int c : {18, 20, 3, 23, 16, 4, 14, 26, 27, 1, 5, 6, 2, 9, 17, 22})
    EXPECT_TRUE(player.commands.count(c)) << c;
  EXPECT_GE(player.challenges, 3) << "the player's own challenge counts in every hand it does not deal";
  EXPECT_EQ(player.voteResult, 2) << "three robots keep the kong payments against the player's one vote";
}

// The reveal holds each seat's concealed tiles only: a winner on a discard shows 3n + 1 of them (the table
// lays the discard beside them), a winner on the own draw 3n + 2, the others 3n + 1. The score details carry
// each seat's level name, as its profile did.
TEST(GameTable, TheRevealAndTheScoreDetailsTellEachSeatAsItsTableHoldsIt) {
  Table t(0, FastOptions(3, 8));
  ScriptedPlayer player(0);
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now), 0);
  EXPECT_TRUE(Play(t, player, now));
  ASSERT_EQ(player.reveals.size(), t.Hands().size());
  int discardWins = 0;
  for (std::size_t h = 0; h < t.Hands().size(); ++h) {
    const HandRecord& rec = t.Hands()[h];
    for (int s = 1; s < 4; ++s) {
      const int n = player.reveals[h][static_cast<std::size_t>(s)];
      const bool ownDraw = rec.winner == s && rec.discarder < 0;
      EXPECT_EQ(n % 3, ownDraw ? 2 : 1) << "hand " << rec.number << " seat " << s;
      EXPECT_LE(n, ownDraw ? 14 : 13);
    }
    discardWins += rec.winner > 0 && rec.discarder >= 0;
  }
  EXPECT_GT(discardWins, 0) << "no hand was won on a discard by a seat the player sees revealed";
  ASSERT_EQ(player.levels.size(), 4 * t.Hands().size());
  const std::string human = "\xC8\xB8\xCA\xBF", robot = "\xC8\xB8\xCA\xA5";  // 雀士, 雀圣
  for (std::size_t i = 0; i < player.levels.size(); ++i)
    EXPECT_EQ(player.levels[i], i % 4 == 0 ? human : robot) << "detail " << i;
}

// Between hands the robots wait as long as a person would look at the open hands and the sheet (4 s after
// the player's client shows it, taking a frame per 100 ms), unless every player at the table is ready first.
TEST(GameTable, RobotsGetReadyLikePeople) {
  struct Case {
    const char* name;
    std::int64_t playerReadyAfter;  // after the last score detail; -1 never
    std::int64_t robotsReadyAfter;  // at the earliest
  };
  for (const Case& c : {Case{"player waits", -1, 4000}, Case{"player ready first", 1500, 1500}}) {
    SCOPED_TRACE(c.name);
    TableOptions o = FastOptions(3, 2);
    o.readyWaitMs = 30000;
    Table t(0, o);
    ScriptedPlayer player(0);
    player.pressesStart = false;
    std::int64_t now = 0;
    ASSERT_EQ(t.Sit("jane", now), 0);
    // Up to the end of the first hand: its results are about to leave.
    ASSERT_FALSE(Play(t, player, now, [&] { return t.Hands().size() == 1; }));
    const std::int64_t sheet = now;
    std::int64_t robotsAt = -1, dealAt = -1;
    bool sent = false;
    for (int guard = 0; guard < 1000 && dealAt < 0; ++guard) {
      for (const Outgoing& out : t.TakeOutput()) {
        if (out.frame[3] == 23 && out.frame[6] != 1 && robotsAt < 0) robotsAt = now;
        if (out.frame[3] == 4) dealAt = now;
      }
      if (dealAt >= 0) break;
      if (c.playerReadyAfter >= 0 && !sent && now >= sheet + c.playerReadyAfter) {
        t.Receive(0, player.Frame(16, {0, 0, 0, 1}), now);
        sent = true;
        continue;
      }
      now += 50;
      t.Advance(now);
    }
    ASSERT_GE(robotsAt, 0);
    EXPECT_GE(robotsAt - sheet, c.robotsReadyAfter);
    if (c.playerReadyAfter >= 0) {
      EXPECT_EQ(robotsAt, sheet + c.playerReadyAfter) << "the robots were ready at once";
      EXPECT_EQ(dealAt, robotsAt) << "and the next hand began";
    }
  }
}

// A player's client takes the frames of a deal one at a time and pauses over some of them (the opening look
// at the hand, the discards laid into their pens): its countdown starts when it takes the turn command, so
// the table waits for it that much longer before it plays for a silent player.
TEST(GameTable, ThePlayersTurnTimeCountsFromWhenItsClientHasTakenTheDeal) {
  TableOptions o = FastOptions(3, 1);
  o.preHandVotes = false;
  o.robotMs = 500;  // the robots do not play round the table in no time
  Table t(0, o);
  ScriptedPlayer player(0);
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now), 0);
  t.Advance(now = 100);  // robots fill the table; the deal follows at once
  std::int64_t promptAt = -1;
  net::CommandFrame prompt{};
  for (int guard = 0; guard < 1000 && promptAt < 0; ++guard) {
    std::vector<net::CommandFrame> replies;
    for (const Outgoing& out : t.TakeOutput()) {
      if (out.close) continue;
      if (promptAt < 0 && out.frame[3] == 6 && out.frame[6] == 1 && player.hand.size() % 3 == 2) {
        promptAt = now, prompt = out.frame;
      } else if (promptAt < 0) {
        player.Read(out.frame, replies);
      }
    }
    for (const net::CommandFrame& r : replies) t.Receive(0, r, now);
    if (promptAt < 0) t.Advance(now = *t.NextDeadline());
  }
  ASSERT_GE(promptAt, 0) << "the player was never asked to play";
  // A second after the turn time and the grace: the client was still taking its deal for longer than that.
  now = promptAt + o.turnSeconds * 1000 + o.graceMs + 1000;
  t.Advance(now);
  std::vector<net::CommandFrame> replies;
  player.Read(prompt, replies);
  for (const net::CommandFrame& r : replies) t.Receive(0, r, now);
  EXPECT_EQ(t.Refused(), 0) << "the table played for the player before its client could answer";
}

// The table can be told which seat deals first: the game start and the dice name that seat, and the seat
// that sat down first is asked whether it challenges the dealer, as every seat but the dealer's is.
TEST(GameTable, TheFirstDealerIsTheSeatTheTableWasToldOf) {
  for (int dealer : {0, 2}) {
    SCOPED_TRACE(dealer);
    TableOptions o = FastOptions(3, 1);
    o.firstDealer = dealer;
    Table t(0, o);
    std::int64_t now = 0;
    ASSERT_EQ(t.Sit("jane", now), 0);
    t.Advance(now = 100);
    int startSeat = 0, diceSeat = 0;
    bool prompted = false;
    for (const Outgoing& out : t.TakeOutput()) {
      if (out.seat != 0) continue;
      const net::CommandRecord r = net::DecodeHeader(out.frame);
      if (r.command == 16 && r.value[3] == 2) startSeat = r.Seat;
      if (r.command == 4) diceSeat = r.Seat;
      if (r.command == 26 && r.value[1] == 1) prompted = true;
    }
    EXPECT_EQ(startSeat, 1 << dealer);
    EXPECT_EQ(diceSeat, 1 << dealer);
    EXPECT_EQ(prompted, dealer != 0);
  }
}

// Before the deal the dealer is never asked whether to challenge itself: a player dealing among robots owes
// the challenges nothing, so their outcome comes after the robots' thinking time, not after a person's wait.
TEST(GameTable, APlayerDealingAmongRobotsIsNotWaitedForInTheChallenges) {
  TableOptions o = FastOptions(3, 1);
  o.robotMs = 500;
  o.turnSeconds = 5;
  o.graceMs = 15000;
  Table t(0, o);
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now), 0);
  std::int64_t handAt = -1, challengesAt = -1;
  int dealer = 0;
  for (int guard = 0; guard < 1000 && challengesAt < 0; ++guard) {
    for (const Outgoing& out : t.TakeOutput()) {
      if (out.frame[3] == 4 && handAt < 0) handAt = now, dealer = out.frame[6];
      if (out.frame[3] == 26 && handAt >= 0 && challengesAt < 0) challengesAt = now;
    }
    if (challengesAt >= 0) break;
    const auto next = t.NextDeadline();
    ASSERT_TRUE(next.has_value());
    t.Advance(now = std::max(now + 1, *next));
  }
  ASSERT_GE(handAt, 0) << "no hand began";
  ASSERT_EQ(dealer, 1) << "jane deals the first hand";
  ASSERT_GE(challengesAt, 0) << "the challenges never closed";
  EXPECT_LE(challengesAt - handAt, o.robotMs);
}

// The only player goes away between hands: the robots do not wait the players' longest wait for nobody.
TEST(GameTable, RobotsLeftAloneBetweenHandsGoOnAtTheirOwnPace) {
  TableOptions o = FastOptions(3, 2);
  o.readyWaitMs = 30000;
  o.resumeWaitMs = 0;
  Table t(0, o);
  ScriptedPlayer player(0);
  player.pressesStart = false;
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now), 0);
  ASSERT_FALSE(Play(t, player, now, [&] { return t.Hands().size() == 1; }));
  const std::int64_t end = now;
  t.Drop(0, now + 1000);
  for (int guard = 0; guard < 100 && t.HandNumber() == 1; ++guard) t.Advance(now = *t.NextDeadline());
  EXPECT_EQ(t.HandNumber(), 2);
  EXPECT_LT(now - end, 10000) << "the table waited for a player who had gone";
}

TEST(GameTable, SeatsShortOfCoinsGetReliefBetweenHands) {
  TableOptions o = FastOptions(3, 6);
  o.startCoins = 400;  // a lost hand or two leaves a seat below the relief line
  o.reliefBelow = 300;
  o.reliefAmount = 1000;
  Table t(0, o);
  ScriptedPlayer player(0);
  player.StartWith(400);
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now), 0);
  EXPECT_TRUE(Play(t, player, now));
  EXPECT_GT(player.reliefs, 0);
  EXPECT_EQ(t.Refused(), 0);
  ExpectSameCoins(player, t);
}

TEST(GameTable, APlayerBackAfterTheWaitGetsTheResultsAndPlaysFromTheNextDeal) {
  TableOptions o = FastOptions(5, 3);
  o.robotMs = 10;  // robots that take time, so the hand is still running when the player comes back
  o.resumeWaitMs = 100;
  Table t(2, o);
  ScriptedPlayer player(0);
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now), 0);
  // Into the first hand: the player has its tiles and has been asked to play.
  ASSERT_FALSE(Play(t, player, now, [&] { return player.commands.count(6) > 0; }));
  ASSERT_TRUE(player.commands.count(16));
  EXPECT_EQ(t.Resume(player.ticket, player.echo, now).seat, -1) << "the seat is still connected";

  std::vector<net::CommandFrame> unsent;  // its link is gone before it answers
  for (const Outgoing& out : t.TakeOutput()) player.Read(out.frame, unsent);
  t.Drop(0, now);
  // The robot plays on, past the end of the first hand.
  while (t.Hands().empty()) {
    now = *t.NextDeadline();
    t.Advance(now);
  }
  for (const Outgoing& out : t.TakeOutput())
    ADD_FAILURE() << "a frame went to a dropped seat: " << int(out.frame[3]);
  ASSERT_TRUE(player.ticket != 0);
  EXPECT_EQ(t.Resume(player.ticket + 1, player.echo, now).seat, -1);
  const Resumed resumed = t.Resume(player.ticket, player.echo, now);
  ASSERT_EQ(resumed.seat, 0);
  const std::vector<Outgoing> back = t.TakeOutput();
  ASSERT_GE(back.size(), 9u);
  EXPECT_EQ(back[0].frame[3], 29);
  EXPECT_EQ(back[0].frame[15], 1);
  // Then what it missed: the first hand's results only, which it reads like any others.
  std::vector<net::CommandFrame> replies;
  for (std::size_t i = 1; i < back.size(); ++i) {
    const int command = back[i].frame[3];
    EXPECT_TRUE(command == 9 || command == 15 || command == 17 || command == 23 || command == 26 ||
                command == 27)
        << command;
    player.Read(back[i].frame, replies);
  }
  for (const net::CommandFrame& r : replies) t.Receive(0, r, now);
  // From the next deal on it plays again, to the end of the game, and sees the table's coins.
  player.hand.clear();
  EXPECT_TRUE(Play(t, player, now));
  EXPECT_TRUE(player.gameOver);
  EXPECT_EQ(player.details, 12);
  EXPECT_EQ(t.Refused(), 0);
  ExpectSameCoins(player, t);
}

// The frames the table has produced and not yet handed out: for the player, they were on the way when its
// link went.
std::vector<net::CommandFrame> InFlight(Table& t) {
  std::vector<net::CommandFrame> frames;
  for (const Outgoing& o : t.TakeOutput()) {
    if (o.seat == 0 && !o.close) frames.push_back(o.frame);
  }
  return frames;
}

// The player's answer to a reconnect request: command 29 with byte 15 = 1, then the frames it lacked.
void ExpectResentAfterAnswer(const std::vector<Outgoing>& back,
                             const std::vector<net::CommandFrame>& lacked) {
  ASSERT_EQ(back.size(), lacked.size() + 1);
  EXPECT_EQ(back[0].frame[3], 29);
  EXPECT_EQ(back[0].frame[15], 1);
  for (std::size_t i = 0; i < lacked.size(); ++i)
    EXPECT_TRUE(back[i + 1].frame == lacked[i]) << "frame " << i << ", command " << int(lacked[i][3]);
}

TEST(GameTable, APlayerBackWithinTheWaitGetsWhatItLackedAndPlaysOnInTheRunningHand) {
  TableOptions o = FastOptions(5, 3);
  o.robotMs = 10;
  o.resumeWaitMs = 5000;
  Table t(2, o);
  ScriptedPlayer player(0);
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now), 0);
  ASSERT_FALSE(Play(t, player, now, [&] { return player.ownPrompts >= 2; }));
  const std::vector<net::CommandFrame> lacked = InFlight(t);
  ASSERT_FALSE(lacked.empty());
  t.Drop(0, now);

  // The table waits for the player: robots do not play on, and nobody is sent anything.
  ASSERT_EQ(t.NextDeadline(), now + 5000);
  t.Advance(now + 4000);
  EXPECT_TRUE(t.TakeOutput().empty());
  now += 4000;
  const Resumed back = t.Resume(player.ticket, player.echo, now);
  EXPECT_EQ(back.seat, 0);
  EXPECT_TRUE(back.playsOn);
  EXPECT_EQ(back.framesAgain, static_cast<int>(lacked.size()));
  const std::vector<Outgoing> answer = t.TakeOutput();
  ExpectResentAfterAnswer(answer, lacked);
  std::vector<net::CommandFrame> replies;
  for (std::size_t i = 1; i < answer.size(); ++i) player.Read(answer[i].frame, replies);
  for (const net::CommandFrame& r : replies) t.Receive(0, r, now);

  // The player saw every hand, the table took every move, and both agree on the coins.
  EXPECT_TRUE(Play(t, player, now));
  EXPECT_TRUE(player.gameOver);
  EXPECT_EQ(player.details, 12);
  EXPECT_EQ(t.Readies(0), 3);
  EXPECT_EQ(t.Refused(), 0);
  ExpectSameCoins(player, t);
}

// A server killed in the middle of the second hand and started again with its state file: the inputs the
// table recorded (written out and read back as the file holds them) build the same table, which waits for the
// player and then plays on exactly as the table that was never stopped does.
TEST(GameTable, ARestartedTableIsRebuiltFromItsInputsAndPlaysOnAsBefore) {
  TableOptions o = FastOptions(8, 3);
  o.robotMs = 10;
  o.resumeWaitMs = 5000;
  Table live(1, o);
  std::vector<std::string> lines;
  live.SetRecorder([&](const TableInput& in) { lines.push_back(FormatInput(in)); });
  ScriptedPlayer player(0);
  std::int64_t now = 0;
  ASSERT_EQ(live.Sit("jane", now), 0);
  ASSERT_FALSE(Play(live, player, now, [&] { return live.HandNumber() == 2 && player.ownPrompts >= 2; }));
  const std::vector<net::CommandFrame> lacked = InFlight(live);
  ASSERT_FALSE(lacked.empty());

  Table rebuilt(1, o);
  for (const std::string& line : lines) {
    const std::optional<TableInput> in = ParseInput(line);
    ASSERT_TRUE(in.has_value()) << line;
    rebuilt.Replay(*in);
  }
  EXPECT_EQ(rebuilt.HandNumber(), 2);
  EXPECT_EQ(rebuilt.Coins(), live.Coins());
  const std::size_t recorded = lines.size();
  rebuilt.Restart(now);
  live.Restart(now);
  EXPECT_EQ(lines.size(), recorded + 1) << "the restart is one input";
  EXPECT_TRUE(rebuilt.TakeOutput().empty());
  ASSERT_EQ(rebuilt.NextDeadline(), now + 5000) << "the table waits for its player";
  EXPECT_EQ(rebuilt.Resume(player.ticket ^ 0x10, player.echo, now).seat, -1) << "a ticket it never gave";

  now += 3000;
  ScriptedPlayer twin = player;
  ExpectResentAfterAnswer((rebuilt.Resume(player.ticket, player.echo, now), rebuilt.TakeOutput()), lacked);
  ExpectResentAfterAnswer((live.Resume(player.ticket, player.echo, now), live.TakeOutput()), lacked);
  for (const net::CommandFrame& f : lacked) {
    std::vector<net::CommandFrame> replies;
    player.Read(f, replies);
    for (const net::CommandFrame& r : replies) live.Receive(0, r, now);
    replies.clear();
    twin.Read(f, replies);
    for (const net::CommandFrame& r : replies) rebuilt.Receive(0, r, now);
  }
  std::int64_t liveNow = now;
  EXPECT_TRUE(Play(live, player, liveNow));
  EXPECT_TRUE(Play(rebuilt, twin, now));
  EXPECT_TRUE(twin.gameOver);
  EXPECT_EQ(twin.details, 12);
  EXPECT_EQ(rebuilt.Refused(), 0);
  ExpectSameCoins(twin, rebuilt);
  EXPECT_EQ(twin.results, player.results);
  EXPECT_EQ(rebuilt.Coins(), live.Coins());
  ASSERT_EQ(rebuilt.Hands().size(), live.Hands().size());
  for (std::size_t h = 0; h < live.Hands().size(); ++h) {
    EXPECT_EQ(rebuilt.Hands()[h].winner, live.Hands()[h].winner) << h;
    EXPECT_EQ(rebuilt.Hands()[h].change, live.Hands()[h].change) << h;
  }
}

// A player who also sends frames that change nothing (a keep-alive, command 0, an unknown command, a
// discard of no tile, a ready press in the middle of a hand): none of them is journaled, and the journal
// alone still rebuilds the whole game.
TEST(GameTable, OnlyFramesThatChangeTheTableAreJournaledAndTheJournalRebuildsTheGame) {
  TableOptions o = FastOptions(5, 3);
  o.robotMs = 10;
  Table live(2, o);
  std::vector<std::string> lines;
  live.SetRecorder([&](const TableInput& in) { lines.push_back(FormatInput(in)); });
  ScriptedPlayer player(0);
  std::int64_t now = 0;
  ASSERT_EQ(live.Sit("jane", now, 0xC0FFEE), 0);
  const auto frame = [](int command, int value3) {
    net::CommandRecord r;
    r.command = static_cast<std::int16_t>(command);
    r.Seat = 1;
    r.value[3] = static_cast<std::int16_t>(value3);
    net::CommandFrame f{};
    net::EncodeHeader(r, f);
    return f;
  };
  const std::vector<net::CommandFrame> noise{frame(0, 0), frame(24, 0), frame(99, 7), frame(2, 0),
                                             frame(16, 1)};
  int noiseSent = 0, movesSent = 0;
  for (int guard = 0; guard < 200000 && !live.Over(); ++guard) {
    std::vector<net::CommandFrame> replies;
    for (const Outgoing& out : live.TakeOutput()) {
      if (!out.close) player.Read(out.frame, replies);
    }
    for (const net::CommandFrame& r : replies) {
      live.Receive(0, r, now);
      ++movesSent;
      for (const net::CommandFrame& n : noise) {
        live.Receive(0, n, now);
        ++noiseSent;
      }
    }
    if (!replies.empty()) continue;
    const auto next = live.NextDeadline();
    ASSERT_TRUE(next.has_value());
    now = std::max(now, *next);
    live.Advance(now);
  }
  ASSERT_TRUE(live.Over());
  ASSERT_GT(movesSent, 20);

  Table rebuilt(2, o);
  int received = 0;
  for (const std::string& line : lines) {
    const std::optional<TableInput> in = ParseInput(line);
    ASSERT_TRUE(in.has_value()) << line;
    if (in->kind == TableInput::Kind::kReceive) {
      ++received;
      const int command = in->frame[3];
      EXPECT_TRUE(command == 2 || command == 7 || command == 16 || command == 26 || command == 27 ||
                  command == 19)
          << line;
    }
    rebuilt.Replay(*in);
  }
  EXPECT_LE(received, movesSent) << "frames that changed nothing were journaled";
  EXPECT_TRUE(rebuilt.Over());
  EXPECT_EQ(rebuilt.Coins(), live.Coins());
  ASSERT_EQ(rebuilt.Hands().size(), live.Hands().size());
  for (std::size_t h = 0; h < live.Hands().size(); ++h) {
    EXPECT_EQ(rebuilt.Hands()[h].winner, live.Hands()[h].winner) << h;
    EXPECT_EQ(rebuilt.Hands()[h].change, live.Hands()[h].change) << h;
  }
}

// The frames kept for a player who is away are bounded, however long the player stays away: chat piles up
// in them while the seat waits.
TEST(GameTable, TheFramesKeptForAnAbsentPlayerAreBounded) {
  TableOptions o = FastOptions(4, 3);
  o.resumeWaitMs = 1000000;
  Table t(0, o);
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now, 0xC0FFEE), 0);
  ASSERT_EQ(t.Sit("ann", now), 1);
  now = 100;
  t.Advance(now);
  ASSERT_TRUE(t.Started());
  t.TakeOutput();
  t.Drop(0, now);
  net::CommandRecord r;
  r.command = 19;
  r.Seat = 2;
  net::CommandFrame chat{};
  net::EncodeHeader(r, chat);
  chat[16] = 'x';
  for (int i = 0; i < 20000; ++i) t.Receive(1, chat, now);
  t.TakeOutput();
  EXPECT_EQ(t.Resume(0, 0, now).seat, -1) << "ticket 0 is no ticket";
  // Back with an echo the table no longer has: everything kept for the player comes again, and that is
  // bounded.
  const Resumed back = t.Resume(0xC0FFEE, 0xFFFF, now);
  ASSERT_EQ(back.seat, 0);
  EXPECT_GT(back.framesAgain, 0);
  EXPECT_LE(static_cast<std::size_t>(back.framesAgain), Table::kMissedFrames);
}

// The seat comes back to the request with its ticket and the login key it sat down with, to nobody else:
// the key is a second secret when the hall hands out secret keys.
TEST(GameTable, ASeatComesBackOnlyWithItsTicketAndItsLoginKey) {
  Table t(0, FastOptions(4, 3));
  std::int64_t now = 0;
  ASSERT_EQ(t.Sit("jane", now, 0xC0FFEE, "secret-key"), 0);
  now = 100;
  t.Advance(now);
  ASSERT_TRUE(t.Started());
  t.Drop(0, now);
  EXPECT_EQ(t.Resume(0xC0FFEE, 0, now, "secret-kez").seat, -1);
  EXPECT_EQ(t.Resume(0xC0FFEE, 0, now, "secret-key-longer").seat, -1);
  EXPECT_EQ(t.Resume(0xC0FFEE, 0, now).seat, -1);
  EXPECT_EQ(t.Resume(0xC0FFEF, 0, now, "secret-key").seat, -1);
  EXPECT_EQ(t.Resume(0xC0FFEE, 0, now, "secret-key").seat, 0);
}

struct StateFileCase {
  const char* name;
  const char* text;
  const char* error;  // nullptr: accepted
  std::size_t inputs;
};

class StateFileTest : public ::testing::TestWithParam<StateFileCase> {};

TEST_P(StateFileTest, ReadsWhatItCanTrust) {
  const StateFileCase& c = GetParam();
  std::string error;
  const std::optional<SavedState> state = ParseState(c.text, &error);
  if (c.error != nullptr) {
    EXPECT_FALSE(state.has_value());
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(state.has_value()) << error;
  std::size_t inputs = 0;
  for (const auto& [id, list] : state->tables) inputs += list.size();
  EXPECT_EQ(inputs, c.inputs);
}

const std::string kLongFrame = "qimbo-server state 2\nopen 0\n0 recv 7 0 " + std::string(2 * 273, '1') + "\n";

std::string StateCaseName(const ::testing::TestParamInfo<StateFileCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StateFileTest,
    ::testing::Values(
        StateFileCase{"Inputs", "qimbo-server state 2\nopen 0\n0 sit 5 77 6a -\n0 advance 9\n0 drop 9 1\n",
                      nullptr, 3},
        StateFileCase{"HalfWrittenLastLineIsLeftOut",
                      "qimbo-server state 2\nopen 0\n0 sit 5 77 6a -\n0 recv 7 0 0000", nullptr, 1},
        StateFileCase{"NotAStateFile", "hello\n", "not a qimbo-server state file", 0},
        StateFileCase{"InputForATableNeverOpened", "qimbo-server state 2\nopen 0\n1 advance 9\n",
                      "no open table", 0},
        StateFileCase{"OddHex", "qimbo-server state 2\nopen 0\n0 recv 7 0 000\n", "makes no sense", 0},
        StateFileCase{"SeatOutOfRange", "qimbo-server state 2\nopen 0\n0 drop 7 4\n", "makes no sense", 0},
        StateFileCase{"FrameLongerThanAFrame", kLongFrame.c_str(), "makes no sense", 0},
        StateFileCase{"BadOption", "qimbo-server state 2\noptions hands=x\n", "out of range for hands", 0},
        // A file made by hand holds numbers the command line would refuse; each would overflow a sum of the
        // server's (the table's id + 1, the clock + 1, coins + a hand's change, coins + relief).
        StateFileCase{"OptionBelowItsRange", "qimbo-server state 2\noptions hands=0\n", "out of range", 0},
        StateFileCase{"OptionAboveItsRange", "qimbo-server state 2\noptions turn-seconds=100\n",
                      "out of range", 0},
        StateFileCase{"HugeCoins", "qimbo-server state 2\noptions start-coins=9223372036854775807\n",
                      "out of range", 0},
        StateFileCase{"HugeRelief", "qimbo-server state 2\noptions relief-amount=9223372036854775000\n",
                      "out of range", 0},
        StateFileCase{"NegativeStake", "qimbo-server state 2\noptions base-stake=-5\n", "out of range", 0},
        StateFileCase{"UnknownOption", "qimbo-server state 2\noptions colour=red\n", "unknown option", 0},
        StateFileCase{"TableIdAtTheTop", "qimbo-server state 2\nopen 2147483647\n", "a bad table", 0},
        StateFileCase{"NegativeTable", "qimbo-server state 2\nopen -1\n", "a bad table", 0},
        StateFileCase{"CountOutOfRange", "qimbo-server state 2\ntables 2147483647\n", "a bad count", 0},
        StateFileCase{"ClockAtTheTop", "qimbo-server state 2\nopen 0\n0 advance 9223372036854775807\n",
                      "makes no sense", 0},
        StateFileCase{"NegativeClock", "qimbo-server state 2\nopen 0\n0 advance -4\n", "makes no sense", 0},
        StateFileCase{"SitCutShort", "qimbo-server state 2\nopen 0\n0 sit 5 77 6a\n", "makes no sense", 0},
        StateFileCase{"AccountLongerThanALogin",
                      "qimbo-server state 2\nopen 0\n0 sit 5 77 6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a -\n",
                      "makes no sense", 0},
        StateFileCase{"EchoBeyondSixteenBits", "qimbo-server state 2\nopen 0\n0 resume 5 77 65536 -\n",
                      "makes no sense", 0},
        StateFileCase{"OldVersion", "qimbo-server state 1\nopen 0\n", "not a qimbo-server state file", 0}),
    StateCaseName);

TEST(StateFile, TheHeadKeepsTheOptionsTheTablesWereMadeWith) {
  TableOptions o;
  o.seed = 0xFFFFFFFFFFFFFFF1ULL;
  o.hands = 5;
  o.resumeWaitMs = 1234;
  o.preHandVotes = false;
  o.firstDealer = 3;
  const std::optional<SavedState> state = ParseState(StateHead(o, 3, 2), nullptr);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->options.seed, o.seed);
  EXPECT_EQ(state->options.hands, 5);
  EXPECT_EQ(state->options.resumeWaitMs, 1234);
  EXPECT_FALSE(state->options.preHandVotes);
  EXPECT_EQ(state->options.firstDealer, 3);
  EXPECT_EQ(state->tablesOpened, 3);
  EXPECT_EQ(state->gamesOver, 2);
}

TEST(GameTable, AWatcherGetsTheTableAsItStandsAndThenEveryMove) {
  TableOptions o = FastOptions(9, 3);
  o.robotMs = 10;
  Table t(0, o);
  std::int64_t now = 0;
  EXPECT_EQ(t.Watch(now), -1) << "nothing to watch before the game";
  t.Sit("jane", now);
  t.Advance(now = 100);
  t.Drop(0, now);
  for (int i = 0; i < 12; ++i) t.Advance(now = *t.NextDeadline());
  t.TakeOutput();
  const int watcher = t.Watch(now);
  ASSERT_GE(watcher, Table::kFirstWatcher);
  std::vector<int> commands;
  int tilesShown = 0;
  for (const Outgoing& out : t.TakeOutput()) {
    EXPECT_EQ(out.seat, watcher);
    commands.push_back(out.frame[3]);
    if (out.frame[3] != 40) continue;
    for (std::size_t k = 0; k < 24; ++k) {
      const int kind = out.frame[16 + 2 * k] & 0xF0;
      if (kind == 0x10 || kind == 0x20) {
        EXPECT_GE(Kind(out.frame[17 + 2 * k]), 0);
        ++tilesShown;
      }
    }
  }
  EXPECT_EQ(commands, (std::vector<int>{18, 41, 20, 20, 20, 20, 40, 40, 40, 40}));
  EXPECT_GE(tilesShown, 4 * 13);
  // The game goes on in front of the watcher, with nobody's drawn tile shown.
  bool sawDraw = false;
  for (int i = 0; i < 10 && !t.Over(); ++i) {
    t.Advance(now = *t.NextDeadline());
    for (const Outgoing& out : t.TakeOutput()) {
      if (out.frame[3] != 5) continue;
      sawDraw = true;
      EXPECT_EQ(out.frame[15], 0);
    }
  }
  EXPECT_TRUE(sawDraw);
}

// The snapshot tells a watcher where the hand stands, in the frame's own layout and nothing more: the
// discard count, the front count (every tile taken from the wall, and one more, so the watcher's wall stands
// behind the tiles it hands out), the tail count (135 less the back end's slots), then only (0x20, meld tile)
// and (0x10, concealed tile) pairs; every other byte is 0.
TEST(GameTable, SeatSnapshotsAreInTheFramesOwnLayout) {
  TableOptions o = FastOptions(11, 16);
  o.robotMs = 10;
  Table t(0, o);
  std::int64_t now = 0;
  t.Sit("jane", now);
  t.Advance(now = 100);
  t.Drop(0, now);
  // Play until a hand in progress holds a kong (a draw from the back end) and a pung or chow.
  const auto standing = [&] {
    const rules::HandEngine* e = t.Engine();
    if (e == nullptr || e->Over()) return false;
    bool kong = false, claimed = false;
    for (int s = 0; s < 4; ++s) {
      for (const rules::Meld& m : e->Hand(s).melds) {
        kong = kong || rules::IsKong(m.kind);
        claimed = claimed || m.kind == rules::MeldKind::Pung || m.kind == rules::MeldKind::Chow;
      }
    }
    return kong && claimed;
  };
  for (int guard = 0; guard < 20000 && !t.Over() && !standing(); ++guard) {
    t.Advance(now = *t.NextDeadline());
    t.TakeOutput();
  }
  ASSERT_TRUE(standing()) << "no hand of the game had a kong and a claimed meld";
  const rules::HandEngine& e = *t.Engine();

  // What the hand took from each end, counted from its events.
  int front = 0, back = 0;
  for (const rules::HandEvent& ev : e.Events()) {
    if (ev.kind == rules::HandEvent::Deal) {
      front += static_cast<int>(
          std::count_if(ev.tiles.begin(), ev.tiles.end(), [](rules::Tile x) { return x != rules::kNoTile; }));
    } else if (ev.kind == rules::HandEvent::Draw) {
      ++(ev.fromBack ? back : front);
    }
  }
  ASSERT_GT(back, 0);
  // The back end's slots it went through for those draws: the tile turned up is passed over, never drawn.
  const rules::Wall& wall = e.GetWall();
  int slot = wall.Break().replacementCursor, steps = 0;
  for (int drawn = 0; drawn < back || slot == wall.Break().indicatorSlot; ++steps) {
    if (slot != wall.Break().indicatorSlot) ++drawn;
    slot = rules::NextReplacementSlot(slot);
  }

  const int watcher = t.Watch(now);
  ASSERT_GE(watcher, Table::kFirstWatcher);
  int seat = 0;
  for (const Outgoing& out : t.TakeOutput()) {
    if (out.frame[3] != 40) continue;
    SCOPED_TRACE(seat);
    const net::CommandRecord r = net::DecodeHeader(out.frame);
    const rules::SeatHand& h = e.Hand(seat);
    EXPECT_EQ(r.Seat, 1 << seat);
    EXPECT_EQ(r.detail, e.Discards(seat).size());
    EXPECT_EQ(r.value[1], front + back + 1);
    EXPECT_EQ(r.value[3], 135 - steps);

    std::vector<int> meld, concealed;
    std::size_t k = 0;
    for (; k < 24 && out.frame[16 + 2 * k] != 0; ++k) {
      const int kind = out.frame[16 + 2 * k];
      ASSERT_TRUE(kind == 0x20 || kind == 0x10) << "pair " << k << " has kind " << kind;
      (kind == 0x20 ? meld : concealed).push_back(out.frame[17 + 2 * k]);
    }
    for (std::size_t i = 16 + 2 * k; i < out.frame.size(); ++i) {
      if (i == 260 || i == 261) continue;  // the echo pair every frame carries
      EXPECT_EQ(out.frame[i], 0) << "byte " << i << " is not in the frame's layout";
    }
    std::vector<int> wantMeld;
    for (const rules::Meld& m : h.melds) {
      if (m.kind == rules::MeldKind::Chow) {
        wantMeld.insert(wantMeld.end(), {m.tile, m.tile + 1, m.tile + 2});
      } else if (m.kind == rules::MeldKind::WindSet) {
        wantMeld.insert(wantMeld.end(), {rules::kEast, rules::kSouth, rules::kWest, rules::kNorth});
      } else if (m.kind == rules::MeldKind::DragonSet) {
        wantMeld.insert(wantMeld.end(), {rules::kRed, rules::kGreen, rules::kWhite});
      } else {
        wantMeld.insert(wantMeld.end(), static_cast<std::size_t>(rules::MeldTileCount(m.kind)), m.tile);
      }
    }
    std::sort(meld.begin(), meld.end());
    std::sort(wantMeld.begin(), wantMeld.end());
    EXPECT_EQ(meld, wantMeld);
    std::vector<int> held(h.concealed.begin(), h.concealed.end());
    std::sort(held.begin(), held.end());
    std::sort(concealed.begin(), concealed.end());
    EXPECT_EQ(concealed, held);
    ++seat;
  }
  EXPECT_EQ(seat, 4);
}

// Two players at one table; the frames each of them was sent.
struct TwoPlayers {
  Table t{0, FastOptions(4, 2)};
  std::int64_t now = 0;
  std::array<std::vector<net::CommandFrame>, 4> got;

  TwoPlayers() {
    t.Sit("ann", now);
    t.Sit("bob", now);
    t.Advance(now = 100);  // robots fill the table and the game starts
    Take();
  }
  void Take() {
    for (const Outgoing& o : t.TakeOutput()) got[static_cast<std::size_t>(o.seat)].push_back(o.frame);
  }
  int Count(int seat, int command) const {
    int n = 0;
    for (const net::CommandFrame& f : got[static_cast<std::size_t>(seat)]) n += f[3] == command ? 1 : 0;
    return n;
  }
  static net::CommandFrame Chat(int fromSeat, int whisperTo, const char* text) {
    net::CommandRecord r;
    r.command = 19;
    r.Seat = static_cast<std::uint8_t>(1 << fromSeat);
    r.value[1] = static_cast<std::int16_t>(whisperTo);
    net::CommandFrame f{};
    net::EncodeHeader(r, f);
    net::EncodeChatText(text, f);
    return f;
  }
};

TEST(GameTable, ChatGoesToTheWholeTableAndAWhisperToOneSeat) {
  TwoPlayers p;
  p.got = {};
  p.t.Receive(0, TwoPlayers::Chat(0, 0, "hello"), p.now);
  p.Take();
  ASSERT_EQ(p.Count(0, 19), 1);
  ASSERT_EQ(p.Count(1, 19), 1);
  EXPECT_EQ(net::DecodeChatText(p.got[1].back()), "hello");
  EXPECT_EQ(p.got[1].back()[6], 1) << "the line names its speaker's seat";

  p.got = {};
  p.t.Receive(1, TwoPlayers::Chat(1, 4, "psst"), p.now);  // to seat 2, a robot: only the speaker sees it
  p.Take();
  EXPECT_EQ(p.Count(0, 19), 0);
  EXPECT_EQ(p.Count(1, 19), 1);
}

TEST(GameTable, MovesOutOfTurnOrOfTilesNotHeldAreRefused) {
  TwoPlayers p;
  const auto frame = [](int seat, int command, std::array<int, 4> v) {
    net::CommandRecord r;
    r.command = static_cast<std::int16_t>(command);
    r.Seat = static_cast<std::uint8_t>(1 << seat);
    for (std::size_t i = 0; i < 4; ++i) r.value[i] = static_cast<std::int16_t>(v[i]);
    net::CommandFrame f{};
    net::EncodeHeader(r, f);
    return f;
  };
  // Nobody has been asked to play yet (the dealer challenge is open): a discard now is no move.
  p.got = {};
  p.t.Receive(1, frame(1, 2, {0, 0, 0, 0x4011}), p.now);
  EXPECT_EQ(p.t.Refused(), 1);
  p.t.Receive(1, frame(1, 7, {1, 0, 0, 0}), p.now);  // a pass out of turn is harmless
  EXPECT_EQ(p.t.Refused(), 1);
  p.t.Receive(1, frame(1, 7, {128, 0, 0, 0}), p.now);  // a win out of turn is not
  EXPECT_EQ(p.t.Refused(), 2);
  p.Take();
  EXPECT_EQ(p.Count(0, 2) + p.Count(0, 7), 0) << "nothing refused reaches the table";
}

}  // namespace
}  // namespace qimbo::game
