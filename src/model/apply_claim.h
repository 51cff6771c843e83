#pragma once

#include <array>
#include <cstdint>

namespace qimbo {
struct Client;
}

namespace qimbo::model {

struct TableState;

// Claim codes of command 7, the same both ways (the server alone sends 2).
inline constexpr int kClaimPass = 1;
inline constexpr int kClaimWinAnnouncement = 2;
inline constexpr int kClaimChow = 4;
inline constexpr int kClaimPung = 8;
inline constexpr int kClaimKongWithDiscard = 16;
inline constexpr int kClaimConcealedKong = 32;  // also the opening sets: four winds, three dragons
inline constexpr int kClaimAddedKong = 64;
inline constexpr int kClaimWin = 128;

// The three tiles of a claim as they travel (only the low byte of each is the tile).
using ClaimTiles = std::array<std::int16_t, 3>;

// An opening set of the three dragons (red, green, white): three different tiles above the winds' ranks. It
// has three tiles and no fourth.
bool IsThreeDragons(const ClaimTiles& tiles);

// True for a kind the table draws: chow, pung, the three kongs and the win.
bool DrawnClaim(int code);

struct PositionRecord;

// Whether a record can take a claim of `code` that takes `taken` tiles from its concealed run: the run and
// the slot just past it, the new meld and the run after it all stay inside slots 1-18 (four melds at most).
// An added kong needs only an earlier meld's place for its slot. Kinds that move no slots always fit.
bool RecordFits(const PositionRecord& r, int code, int taken);

// Whether a claim can be laid out at position p without leaving the slots 0-18: a fifth meld, a record that
// was never set up for a hand (its first meld slot would fall below 1), a run too short for the tiles the
// claim takes, or own choices that no longer point into the concealed run are refused, and the frame is
// ignored. Kinds that move no slots always fit.
bool ClaimFits(const TableState& t, int code, int p, const ClaimTiles& tiles);

// A claim the server accepted, at a player's table: kong records and the wall's back end, the claimer's
// bubble, word and voice (other seats), the meld laid out and the claimer's run closed up; a win marks the
// winner. Codes other than the drawn kinds only hide the bubbles of the last claim.
void ApplyClaim(Client& c, int code, std::uint8_t seat, const ClaimTiles& tiles);

// A chow or pung laid out from the claimer's run as the other seats' hands are kept (and every hand of a
// watched table): the first two concealed slots and the claimed discard form the meld at p's meld places, the
// third concealed slot goes to the end of the run, and the claimer's next discard stands apart.
void TakeChowOrPung(Client& c, int code, int p, const ClaimTiles& tiles);

// The own seat's melds: the sender staged the meld slots already; these draw the meld and close up the
// concealed run so that it starts three slots higher. The caller moves the counters afterwards.
// a and b: the two chosen run slots of a chow (a < b).
void ApplyOwnChow(Client& c, int a, int b, const ClaimTiles& tiles);
void ApplyOwnPung(Client& c, const ClaimTiles& tiles);
// a: the first of the three equal run slots.
void ApplyOwnKongWithDiscard(Client& c, int a, const ClaimTiles& tiles);
// a: the first of four equal run slots; an opening set takes the slots of the set choice instead.
void ApplyOwnConcealedKong(Client& c, int a, const ClaimTiles& tiles);
// a: the run slot of the tile added to a pung.
void ApplyOwnAddedKong(Client& c, int a);

}  // namespace qimbo::model
