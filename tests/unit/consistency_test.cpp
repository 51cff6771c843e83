// The client against the server's table, in one process: the client core (robot mode, on fake platform
// services, taking every pung, kong and win it is offered at once) plays whole games at a qimbo-server table
// whose other seats are robots. At every quiet moment (nothing in flight either way) the client's picture of
// the table must be the table's own state: the own tiles, every hand's count, the melds, both wall cursors,
// the stage and blast state, every concealed tile's sprite on screen, the pens; after each hand the revealed
// hands and the winning tile beside the winner; and the open hands must stay in view at least 4 s. The table
// refuses no move.
//
// QIMBO_CONSISTENCY_GAMES and QIMBO_CONSISTENCY_HANDS make the run longer (tools/consistency-check.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actions/claim_buttons.h"
#include "actions/robot_mode.h"
#include "model/tiles.h"
#include "net/command_frame.h"
#include "server/game/table.h"
#include "server/rules/wall.h"
#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"

namespace qimbo::testing {
namespace {

int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// The tile a face picture shows in its picture set (201 + 36 x set + 9 x suit index + rank - 1), or 0 for a
// back or anything else.
struct Face {
  int set = -1;
  int tile = 0;
};
Face FaceOf(int picture) {
  const int entry = picture - 201;
  if (entry < 0 || entry >= 4 * 36) return {};
  const int within = entry % 36, suit = within / 9, rank = within % 9 + 1;
  if (suit == 0 && rank > 7) return {};
  return {entry / 36, (1 << suit) << 4 | rank};
}

// The size of a discard in the pen of each table position (design pixels at full scale).
constexpr double kPenW[4] = {36, 48, 30, 48}, kPenH[4] = {50, 35, 36, 35};

std::string Tiles(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  std::ostringstream o;
  for (int t : v) o << std::hex << t << ' ';
  return o.str();
}

// The slot state a meld's first slot has on the client's table. An added kong keeps its pung's slots (the
// fourth tile only lies over them).
int MeldState(rules::MeldKind kind) {
  switch (kind) {
    case rules::MeldKind::Pung:
    case rules::MeldKind::AddedKong:
      return 3;
    case rules::MeldKind::KongWithDiscard:
      return 4;
    default:
      return 5;
  }
}

struct Figures {
  int games = 0, hands = 0, differences = 0, refused = 0, quietMoments = 0, claimsTaken = 0;
  int discardWins = 0, robbedWins = 0, ownDrawWins = 0;
  long long shortestRevealMs = -1;
};

class Match {
 public:
  Match(std::uint64_t seed, int hands, Figures& figures) : figures_(figures) {
    game::TableOptions o;
    o.seed = seed;
    o.hands = hands;
    o.robotMs = 300;
    // The shortest turn time (as an unattended local game has it): the table must still wait for a client
    // that takes its frames one at a time and pauses over some of them.
    o.turnSeconds = 2;
    o.seatWaitMs = 500;
    table_ = std::make_unique<game::Table>(0, o);
    fake_.screen.width = 1024;
    fake_.screen.height = 768;
    client_ = std::make_unique<Client>(fake_.services, "/game");
    shell::Startup(*client_, "jane$key$127.0.0.1$9000$Room 1$");
    actions::SetRobotMode(*client_, true);
  }

  void Play() {
    for (long step = 0; step < 2000000 && !over_; ++step) {
      Exchange();
      if (over_) break;
      fake_.clock.Advance(50);
      if (Quiet()) AtQuietMoment();
      WatchReveal();
    }
    EXPECT_TRUE(over_) << "the game did not end";
    CheckRevealSeen();
    figures_.refused += table_->Refused();
    figures_.hands += static_cast<int>(table_->Hands().size());
    ++figures_.games;
    EXPECT_EQ(table_->Refused(), 0) << "the table refused moves of the client";
  }

 private:
  Client& c() { return *client_; }
  int SeatOf(int p) const { return (0 - p) & 3; }  // the client sits at seat 0

  void Exchange() {
    const std::int64_t now = fake_.clock.NowMs();
    std::vector<std::vector<std::uint8_t>> sent;
    sent.swap(fake_.socket.sent);
    for (const auto& block : sent) {
      for (std::size_t at = 0; at + net::kFrameSize <= block.size(); at += net::kFrameSize) {
        net::CommandFrame f{};
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at), net::kFrameSize, f.begin());
        if (!seated_) {
          if (f[3] == 18) seated_ = table_->Sit("jane", now) == 0;
          continue;
        }
        table_->Receive(0, f, now);
      }
    }
    if (seated_) table_->Advance(now);
    for (const game::Outgoing& out : table_->TakeOutput()) {
      if (out.seat != 0) continue;
      if (out.close) {
        over_ = true;
        return;
      }
      fake_.socket.Deliver(std::vector<std::uint8_t>(out.frame.begin(), out.frame.end()));
    }
  }

  bool Quiet() {
    return seated_ && c().link.ReceiveRing.Unread() == 0 && fake_.socket.heldBack.empty() &&
           c().link.SendRing.Unread() == 0 && fake_.socket.sent.empty();
  }

  void Differ(const std::string& what) {
    ++figures_.differences;
    if (figures_.differences <= 20) {
      ADD_FAILURE() << "hand " << table_->HandNumber() << " at " << fake_.clock.NowMs() << " ms: " << what;
    }
  }

  void AtQuietMoment() {
    const rules::HandEngine* e = table_->Engine();
    if (e == nullptr) return;
    ++figures_.quietMoments;
    if (table_->HandNumber() != hand_) {
      CheckRevealSeen();
      hand_ = table_->HandNumber();
    }
    if (table_->InPlay()) {
      CompareTable(*e);
      TakeClaims();
    } else if (e->Over()) {
      CompareReveal(*e);
      CompareWinningTileShown();
    }
  }

  // A person who takes every claim at once: win, then kong, then pung, through the buttons.
  void TakeClaims() {
    model::TableState& t = c().table;
    if (t.ClaimUiState != 0 || t.ResponseSent != 0) return;
    if (t.ActionArmed[0] == 2) Differ("a chow was offered");
    for (int button : {3, 2, 1}) {
      if (t.ActionArmed[static_cast<std::size_t>(button)] != 2) continue;
      actions::OnOperationClick(c(), button);
      if (button == 2 && c().scene.At("Gang", 0).visible) actions::OnKongChoiceClick(c(), 0);
      // Every offer the client takes sends its claim (a kong the client's hand has no choice for would
      // send nothing).
      if (c().link.SendRing.Unread() == 0)
        Differ("the offer of button " + std::to_string(button) + " sent nothing");
      ++figures_.claimsTaken;
      return;
    }
  }

  void CompareTable(const rules::HandEngine& e) {
    const model::TableState& t = c().table;
    const auto at = [](const model::PositionRecord& r, int slot) -> const model::TileSlot& {
      return r.slots[static_cast<std::size_t>(std::clamp(slot, 0, model::kSlotCount - 1))];
    };
    for (int p = 0; p < 4; ++p) {
      const int seat = SeatOf(p);
      const model::PositionRecord& r = t.custom[static_cast<std::size_t>(p)];
      const rules::SeatHand& h = e.Hand(seat);
      const std::string who = "position " + std::to_string(p) + ": ";
      // While the other seats may rob an added kong, its tile is neither in the hand nor in the meld at the
      // table; the players' tables still hold it in the hand.
      std::vector<int> held(h.concealed.begin(), h.concealed.end());
      if (e.Next().kind == rules::Pending::Claims && e.Next().robbing && e.Next().seat == seat)
        held.push_back(e.Next().tile);
      if (r.handCount != static_cast<int>(held.size())) {
        Differ(who + "hand count " + std::to_string(r.handCount) + ", table " + std::to_string(held.size()));
        continue;
      }
      std::vector<int> run;
      for (int s = r.handStart; s < r.handStart + r.handCount; ++s) {
        const model::TileSlot& slot = at(r, s);
        run.push_back(slot.tile & 0xFF);
        if (slot.sprite < 0 || slot.sprite > 135 || !c().scene.At("MJ_Image", slot.sprite).visible)
          Differ(who + "concealed slot " + std::to_string(s) + " has no sprite on screen (sprite " +
                 std::to_string(slot.sprite) + ")");
      }
      if (p == 0 && Tiles(run) != Tiles(held))
        Differ(who + "own tiles " + Tiles(run) + "| table " + Tiles(held));
      // Melds: groups of three slots from the first meld slot, each with its kind's slot state.
      const int first = p == 0 ? 1 : 2;
      const int melds = (r.meldEnd - model::FirstMeldEnd(p)) / 3;
      if (melds != static_cast<int>(h.melds.size())) {
        Differ(who + std::to_string(melds) + " melds, table " + std::to_string(h.melds.size()));
      } else {
        for (int k = 0; k < melds; ++k) {
          const model::TileSlot& slot = at(r, first + 3 * k);
          const rules::Meld& m = h.melds[static_cast<std::size_t>(k)];
          if (slot.state != MeldState(m.kind))
            Differ(who + "meld " + std::to_string(k) + " state " + std::to_string(slot.state));
          const bool shown = p == 0 || slot.state == 3;
          const bool set = m.kind == rules::MeldKind::WindSet || m.kind == rules::MeldKind::DragonSet;
          if (shown && !set && (slot.tile & 0xFF) != m.tile)
            Differ(who + "meld " + std::to_string(k) + " tile " + std::to_string(slot.tile));
        }
      }
      // The stage row holds the 上台 tiles and the 独暴 tile (seven pictures at most for the table).
      const auto stage = static_cast<std::size_t>(p);
      int laid = 0;
      for (int s = 0; s < 4; ++s) laid += e.Hand(s).stageCount + (e.Hand(s).blast ? 1 : 0);
      const int row = h.stageCount + (h.blast ? 1 : 0);
      if (laid <= 7 && c().game.StageRowCount[stage] != row)
        Differ(who + "stage row " + std::to_string(c().game.StageRowCount[stage]) + ", table " +
               std::to_string(row));
      if ((t.BlastDeclared[stage] != 0) != h.blast) Differ(who + "blast state");
      if (p == 0 && (t.HandLocked != 0) != h.locked) Differ(who + "locked state");
      ComparePen(e, p);
    }
    const rules::Wall& w = e.GetWall();
    if (t.SpriteCursor != rules::WallSlotForSeat(w.FrontCursor(), 0))
      Differ("front cursor " + std::to_string(t.SpriteCursor) + ", table " + std::to_string(w.FrontCursor()));
    if (t.ReplacementCursor != rules::WallSlotForSeat(w.ReplacementCursor(), 0))
      Differ("replacement cursor " + std::to_string(t.ReplacementCursor) + ", table " +
             std::to_string(w.ReplacementCursor()));
  }

  // A pen is every face-up sprite of the position's picture set at its discard size; the discard waiting in
  // the middle counts with its thrower's pen, as the table counts it until a claim takes it.
  void ComparePen(const rules::HandEngine& e, int p) {
    std::vector<int> pen;
    for (int n = 0; n < 136; ++n) {
      if (n == c().table.IndicatorSlot) continue;
      const scene::Control& s = c().scene.At("MJ_Image", n);
      // A discard blinks for a moment when it is laid (hidden now and then until the main loop's blink
      // stage shows it again).
      const bool blinking = n == c().table.LastDiscardSprite || n == c().loop.blinkPrevious;
      if ((!s.visible && !blinking) || s.picture < 0) continue;
      const Face f = FaceOf(s.picture);
      if (f.set != p || std::abs(s.w - kPenW[p]) > 0.5 || std::abs(s.h - kPenH[p]) > 0.5) continue;
      pen.push_back(f.tile);
    }
    const std::vector<rules::Tile>& table = e.Discards(SeatOf(p));
    if (Tiles(pen) != Tiles({table.begin(), table.end()}))
      Differ("position " + std::to_string(p) + " pen " + Tiles(pen) + "| table " +
             Tiles({table.begin(), table.end()}));
  }

  // Once the reveal is complete: each other position's revealed tiles are the table's, and the winning
  // discard lies beside a winner who took it.
  void CompareReveal(const rules::HandEngine& e) {
    const model::TableState& t = c().table;
    if (revealChecked_ == table_->HandNumber()) return;
    for (int p = 1; p < 4; ++p) {
      if (t.custom[static_cast<std::size_t>(p)].handCount != 0) return;  // not complete yet
    }
    if (t.RevealedTiles[0][0] == 0 && t.RevealedTiles[0][1] == 0 && t.RevealedTiles[0][2] == 0) return;
    revealChecked_ = table_->HandNumber();
    revealAt_ = fake_.clock.NowMs();
    for (int p = 1; p < 4; ++p) {
      std::vector<int> shown;
      for (const auto& row : t.RevealedTiles) {
        if (row[static_cast<std::size_t>(p - 1)] == 0) break;
        shown.push_back(row[static_cast<std::size_t>(p - 1)] & 0xFF);
      }
      const std::vector<rules::Tile> want = e.RevealedTiles(SeatOf(p));
      if (Tiles(shown) != Tiles({want.begin(), want.end()}))
        Differ("position " + std::to_string(p) + " revealed " + Tiles(shown) + "| table " +
               Tiles({want.begin(), want.end()}));
    }
    const rules::HandEvents& r = e.Result();
    if (r.winner >= 0) {
      ++(r.selfDrawn                    ? figures_.ownDrawWins
         : r.patterns.bytes.a >> 4 == 3 ? figures_.robbedWins
                                        : figures_.discardWins);
    }
    const int p = r.winner < 0 ? -1 : model::PositionOf(1, static_cast<std::uint8_t>(1 << r.winner));
    const int tile = e.Events().back().tile;
    if (r.winner >= 0 && r.selfDrawn && p != 0) {
      // Another seat's drawn winning tile stands apart as the last tile its hand arrived with.
      int last = 0;
      for (const auto& row : t.RevealedTiles) {
        if (row[static_cast<std::size_t>(p - 1)] == 0) break;
        last = row[static_cast<std::size_t>(p - 1)] & 0xFF;
      }
      if (last != tile)
        Differ("position " + std::to_string(p) + " drew " + std::to_string(tile) +
               " to win, its hand ended in " + std::to_string(last));
    }
    if (r.winner < 0 || r.selfDrawn || r.patterns.bytes.a >> 4 == 3) return;  // 抢胡: no discard to lay
    if (t.LastDiscardTile != tile) Differ("winning discard " + std::to_string(t.LastDiscardTile));
    if (t.LastDiscardSprite < 0) return Differ("no winning discard sprite");
    const scene::Control& s = c().scene.At("MJ_Image", t.LastDiscardSprite);
    const Face f = FaceOf(s.picture);
    if (f.tile != tile || f.set != p)
      Differ("the winning discard beside position " + std::to_string(p) + " shows picture " +
             std::to_string(s.picture) + ", the table names " + std::to_string(tile));
    winningSprite_ = t.LastDiscardSprite;
  }

  // The winning discard may be caught by the blink of the tile laid before it (the main loop's blink stage
  // toggles the last discard while periods are left); once the blink is over it must be in view.
  void CompareWinningTileShown() {
    if (winningSprite_ < 0 || revealAt_ < 0 || fake_.clock.NowMs() - revealAt_ < 1600) return;
    if (!c().scene.At("MJ_Image", winningSprite_).visible) Differ("the winning discard is not in view");
    winningSprite_ = -1;
  }

  // Every hand ends with its hands laid open on the client's table.
  void CheckRevealSeen() {
    if (hand_ > 0 && revealChecked_ != hand_)
      Differ("the hands of hand " + std::to_string(hand_) + " were never laid open");
  }

  // The open hands stay until the table is cleared for the next hand.
  void WatchReveal() {
    if (revealAt_ < 0) return;
    const auto& rows = c().table.RevealedTiles;
    if (rows[0][0] != 0 || rows[0][1] != 0 || rows[0][2] != 0) return;
    const long long shown = fake_.clock.NowMs() - revealAt_;
    if (shown < 4000) Differ("the open hands were in view " + std::to_string(shown) + " ms only");
    if (figures_.shortestRevealMs < 0 || shown < figures_.shortestRevealMs) figures_.shortestRevealMs = shown;
    revealAt_ = -1;
  }

  Figures& figures_;
  FakePlatform fake_;
  std::unique_ptr<Client> client_;
  std::unique_ptr<game::Table> table_;
  bool seated_ = false, over_ = false;
  int revealChecked_ = 0;
  int hand_ = 0;            // the table's hand at the last quiet moment
  int winningSprite_ = -1;  // to be seen once the blink is over
  long long revealAt_ = -1;
};

TEST(Consistency, TheClientsPictureIsTheTablesStateThroughWholeGames) {
  const int games = EnvNumber("QIMBO_CONSISTENCY_GAMES", 3);
  const int hands = EnvNumber("QIMBO_CONSISTENCY_HANDS", 4);
  const int first = EnvNumber("QIMBO_CONSISTENCY_FIRST_SEED", 1);
  Figures f;
  for (int g = first; g < first + games; ++g) {
    SCOPED_TRACE("seed " + std::to_string(g));
    Match(static_cast<std::uint64_t>(g), hands, f).Play();
  }
  std::printf(
      "consistency: %d games, %d hands (won on a discard %d, on the own draw %d, by robbing a kong %d), %d "
      "quiet "
      "moments compared, %d claims taken at once, %d differences, %d refused moves, open hands shown at "
      "least "
      "%lld ms\n",
      f.games, f.hands, f.discardWins, f.ownDrawWins, f.robbedWins, f.quietMoments, f.claimsTaken,
      f.differences, f.refused, f.shortestRevealMs);
  EXPECT_EQ(f.differences, 0);
  EXPECT_EQ(f.refused, 0);
  EXPECT_GE(f.shortestRevealMs, 4000);
  EXPECT_GT(f.claimsTaken, 0);
}

}  // namespace
}  // namespace qimbo::testing
