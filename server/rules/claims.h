// What a seat may do: claims on another seat's discard, and its own options after a draw (or after a pung,
// when it must discard). The claim codes and the turn flags are those of the table's frames.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "server/rules/hand.h"

namespace qimbo::rules {

// Claim codes (value 0 of the claim command, both directions).
enum ClaimCode : std::uint8_t {
  kClaimPass = 1,
  kClaimWinCall = 2,  // the server's spoken win announcement
  kClaimChow = 4,
  kClaimPung = 8,
  kClaimKongWithDiscard = 16,
  kClaimConcealedKong = 32,  // also the opening sets
  kClaimAddedKong = 64,
  kClaimWin = 128,
};

struct DiscardOptions {
  bool win = false;
  bool pung = false;
  bool kong = false;  // kong with the discard
  // The chows the seat may make: the two held tiles of each (lower rank first), in the order the table lists
  // its chow choices (the discard as the highest, the middle, the lowest tile). Only the seat next in turn
  // after the discarder is offered any (the hand engine fills them in).
  std::vector<std::array<Tile, 2>> chows;
  bool Any() const { return win || pung || kong || !chows.empty(); }
  // value[0] of the turn command: 0x01 pass, 0x04 chow, 0x08 pung, 0x10 kong, 0x80 win (pass when anything).
  std::uint8_t TurnFlags() const;
};

// Options of `hand` (13 - 3 * melds concealed tiles) on a discard by another seat. A locked hand may only win
// or kong. `robbing`: the tile is being added to another seat's pung (抢胡): only the win counts.
// `chowAllowed`: the seat is next in turn after the discarder; its chows are ChowChoices() without an
// indicator tile (the hand engine passes the indicator through ChowChoices itself).
DiscardOptions OptionsForDiscard(const SeatHand& hand, Tile discard, Tile wild, bool robbing = false,
                                 bool chowAllowed = false);

// The chows `hand` may make with `discard`, the seat being next in turn after the discarder: pairs of held
// tiles that make a run of three with the discard, in the order the table lists them (ranks r-2 r-1, then
// r-1 r+1, then r+1 r+2). A chow is made of natural tiles only: never an honour, never a discarded wild tile,
// and never for a hand holding a wild tile or a copy of the indicator in the discard's suit (the table sorts
// those to the front of the hand and reads its chow choices from that suit in rank order, which they would
// break). A locked hand makes no chow. `indicator` kNoTile: no indicator copy is checked.
std::vector<std::array<Tile, 2>> ChowChoices(const SeatHand& hand, Tile discard, Tile wild, Tile indicator);
// True when `a` and `b` (in either order) are one of `choices`.
bool IsChowChoice(const std::vector<std::array<Tile, 2>>& choices, Tile a, Tile b);

struct SelfOptions {
  bool win = false;
  std::vector<Tile> concealedKongs;  // four equal concealed tiles (the wild tile's 金杠 included)
  std::vector<Tile> addedKongs;      // tiles that can be added to an own pung
  bool windSet = false;              // opening turns only
  bool dragonSet = false;            // opening turns only
  bool stage = false;                // 上台: a wild or indicator tile can go to the stage row
  std::vector<Tile> blastTiles;      // 独暴: discards that leave a ready hand (empty: not offered)
  bool mustDiscard = true;
  // Turn command fields: value[0] kong bits 0x20/0x40 and win 0x80 (plus 0x01 pass when any is set),
  // value[2] = 1 for 上台, value[3] = 1 for 独暴 with bytes 16-30 = count and tiles.
  std::uint8_t TurnFlags() const;
  std::array<std::uint8_t, 15> BlastBytes() const;
};

// Options of the seat to move, holding 3n + 2 concealed tiles. `openingTurn`: the seat has not discarded yet
// (the sets may be laid out). `canDraw`: a replacement tile is still in the wall (no kong otherwise).
SelfOptions OptionsAfterDraw(const SeatHand& hand, Tile wild, Tile indicator, bool openingTurn, bool canDraw);

// Tiles the seat may discard now (locked hands: the tile just drawn only).
std::vector<Tile> LegalDiscards(const SeatHand& hand);
// The stage tile 上台 lays out: the first wild or indicator copy held (wild tile first), kNoTile when none.
Tile StageTile(const SeatHand& hand, Tile wild, Tile indicator);

}  // namespace qimbo::rules
