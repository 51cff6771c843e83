#pragma once

// Stand-in rules for the table until the shared rules engine lands: a seeded wall, the wild tile, win
// detection with wilds, the claim and self options, a plain settlement and a simple robot. Kept apart from
// the table so the engine can replace it file by file.

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace qimbo::game {

// A tile as the wire carries it: high nibble the suit bit (1 honours, 2 bamboo, 4 characters, 8 dots), low
// nibble the rank (honours 1-7: east, south, west, north, red, green, white).
using Tile = int;
inline constexpr int kKinds = 34;

int KindOf(Tile t);  // 0-33, or -1 for a code that is no tile
Tile TileOfKind(int kind);
// The tile after `t` in its own cycle: ranks 1-9 of a suit, the four winds, the three dragons.
Tile NextInCycle(Tile t);

// The 136 tiles in a seeded order; draws come from the front, kong replacements from the back.
class Wall {
 public:
  explicit Wall(std::uint64_t seed);
  int Left() const { return static_cast<int>(back_ - front_); }
  Tile DrawFront();
  Tile DrawBack();
  Tile Peek(int fromBack) const;  // the tile `fromBack` places from the back end (0 = last)
  int FrontTaken() const { return static_cast<int>(front_); }
  int BackTaken() const { return static_cast<int>(tiles_.size() - back_); }

 private:
  std::vector<Tile> tiles_;
  std::size_t front_ = 0, back_ = 0;
};

// Counts of the concealed hand by kind.
using Counts = std::array<int, kKinds>;
Counts CountHand(const std::vector<Tile>& hand);

// A complete hand by the rules library: the concealed tiles (melds already laid out not counted) form sets
// of three and one pair, or seven pairs, each wild tile standing for any tile.
bool IsWinningHand(const std::vector<Tile>& concealed, Tile wild);

struct Meld {
  int kind = 0;   // 8 pung, 16 kong with a discard, 32 concealed kong, 64 added kong
  Tile tile = 0;  // the tile of the meld
};

// What a seat holding `hand` may do with another seat's discard: bits 0x08 pung, 0x10 kong, 0x80 win.
int DiscardOptions(const std::vector<Tile>& hand, Tile discard, Tile wild);
// What a seat may do on its own turn with `hand` (which holds the tile just drawn): 0x20 concealed kong,
// 0x40 added kong onto a pung in `melds`, 0x80 win.
int SelfOptions(const std::vector<Tile>& hand, const std::vector<Meld>& melds, Tile wild);
// The tile of a concealed kong in `hand`, or of a pung in `melds` that a hand tile completes.
std::optional<Tile> ConcealedKongTile(const std::vector<Tile>& hand, Tile wanted = 0);
std::optional<Tile> AddedKongTile(const std::vector<Tile>& hand, const std::vector<Meld>& melds,
                                  Tile wanted = 0);

// The robot's choices.
Tile RobotDiscard(const std::vector<Tile>& hand, Tile wild);
bool RobotWantsPung(const std::vector<Tile>& hand, Tile discard, Tile wild);

}  // namespace qimbo::game
