#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qimbo::table {

// The speech bubble of one table position for quick phrases: a window of its own ("speak" + position), made
// the first time a phrase is shown there and waiting off-screen between phrases. It fades in to `perc`,
// stays while its counter runs through `showTime`, and fades out again, one step a tick of its fade timer
// (the client's tmrFadeIn of that position).
struct PhraseBubble {
  bool made = false;
  int perc = 0, fadeIn = 0, fadeOut = 0, showTime = 0;
  int counter = 0;
};

// What the table picture keeps besides the controls themselves: button locks, the discard pens' bookkeeping
// and the tiles set aside in a watched hand.
struct ViewState {
  // One lock and one hover flag per main button AnNiu(0..8); a locked button ignores clicks.
  std::array<std::int16_t, 9> ButtonLocked{};
  std::array<bool, 9> buttonHover{};

  // Watch mode: the table was rebuilt from the snapshot, and where the last discarder's pen stood before its
  // last discard (a claim of that discard puts it back).
  std::int16_t SnapshotDone = 0;
  std::int16_t SavedDiscardX = 0, SavedDiscardY = 0;

  // The right-hand seat's discards in order: its columns are restacked so earlier tiles lie in front.
  std::array<std::int16_t, 24> RightDiscardSprites{};
  std::int16_t RightDiscardCount = 0;

  // Every seat's discards in its pen, in the order laid, by table position (what a screen reader reads out
  // for a seat). A claim of a discard already laid takes it out again.
  std::array<std::vector<std::int16_t>, 4> PenSprites;

  // The discard sprite last laid into a pen, so a second draw without a discard in between lays nothing.
  std::int16_t laidDiscardSprite = -1;
  // The sprite last thrown as a discard. The blink shows off only that tile: a claim may name a meld or hand
  // tile as the last discard (a kong's fourth tile, the three dragons), and those never blink.
  std::int16_t thrownDiscardSprite = -1;

  // Sprites of tiles shown set aside beside a hand (rows 0-3 row A, 4-7 row B), by table position.
  std::array<std::array<std::int16_t, 8>, 4> AsideSprites{};

  // Wealth multipliers of the four seats shown by the wealth label in the settlement.
  std::array<std::int32_t, 4> WealthMultipliers{};

  std::array<PhraseBubble, 4> phraseBubbles;

  int seatChangeStep = 0;  // which of its four texts the seat-change caption shows
};

}  // namespace qimbo::table
