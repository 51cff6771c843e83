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
  bool Any() const { return win || pung || kong; }
  // value[0] of the turn command: 0x01 pass, 0x08 pung, 0x10 kong, 0x80 win (pass when anything). This rule
  // set has no chow: 0x04 is never offered.
  std::uint8_t TurnFlags() const;
};

// Options of `hand` (13 - 3 * melds concealed tiles) on a discard by another seat. A locked hand may only win
// or kong. `robbing`: the tile is being added to another seat's pung (抢胡): only the win counts. A discarded
// wild tile is never taken as a kong (a kong of the wild tile is no kong of this rule set).
DiscardOptions OptionsForDiscard(const SeatHand& hand, Tile discard, Tile wild, bool robbing = false);

struct SelfOptions {
  bool win = false;
  std::vector<Tile> concealedKongs;  // four equal concealed tiles, never four wild tiles
  std::vector<Tile> addedKongs;      // tiles that can be added to an own pung (never the wild tile)
  bool windSet = false;              // opening turns only
  bool dragonSet = false;            // opening turns only
  bool stage = false;            // 上台: whichever wild or indicator tile is laid out, the rest is ready
  std::vector<Tile> blastTiles;  // 独暴: discards that leave a ready hand (empty: not offered)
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
// The tiles 上台 may lay out: the wild tile and the indicator's copies the hand holds. A player's table lays
// out the first of them in its own order of the hand (its sort puts the indicator's copies first, but a tile
// just drawn stands at the end until the next sort), so the table accepts any of them and offers 上台 only
// when every one of them leaves a ready hand.
std::vector<Tile> StageTiles(const SeatHand& hand, Tile wild, Tile indicator);
// The stage tile a robot lays out: an indicator copy if it holds one, else the wild tile; kNoTile when none.
Tile StageTile(const SeatHand& hand, Tile wild, Tile indicator);
// True when `tile` may go to the stage row: a wild or indicator tile held whose removal leaves a ready hand.
bool StageLeavesReady(const SeatHand& hand, Tile tile, Tile wild, Tile indicator);

}  // namespace qimbo::rules
