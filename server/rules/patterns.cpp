/*
 * Judges a winning hand: which patterns it shows, how they pack into the sheet's four bytes and
 * what their multipliers come to. EvaluateWin works from the WinContext alone and keeps nothing
 * between calls. It confirms the win, tries the three patterns that stand alone, and without one
 * of those runs the shape tests, which leave the hand itself unchanged.
 */
#include "server/rules/patterns.h"

#include <algorithm>

#include "results/payment_lines.h"
#include "text/gbk.h"

namespace qimbo::rules {

// The default covers the x2 patterns, so a new enumerator counts double until it gets a case here.
int PatternMultiplier(Pattern p) {
  switch (p) {
    case Pattern::Heavenly:
      return 16;
    case Pattern::Earthly:
      return 8;
    case Pattern::RobbingKong:
      return 4;
    case Pattern::ConcealedKongDraw:
    case Pattern::DoubleWildPair:
    case Pattern::WildSuitDragon:
    case Pattern::SevenPairs:
    case Pattern::FullSuit:
      return 4;
    default:
      return 2;
  }
}

const char* PatternName(Pattern p) {
  switch (p) {
    case Pattern::Heavenly:
      return "天胡";
    case Pattern::Earthly:
      return "地胡";
    case Pattern::RobbingKong:
      return "抢胡";
    case Pattern::WildDraw:
      return "诈胡";
    case Pattern::KongDraw:
      return "杠开";
    case Pattern::ConcealedKongDraw:
      return "暗杠杠开";
    case Pattern::NoWild:
      return "素的";
    case Pattern::WildPair:
      return "混吊";
    case Pattern::DoubleWildPair:
      return "双混吊";
    case Pattern::CatchFive:
      return "捉五";
    case Pattern::Dragon:
      return "龙";
    case Pattern::WildSuitDragon:
      return "本混龙";
    case Pattern::SevenPairs:
      return "七对";
    case Pattern::FullSuit:
      return "满贯";
    case Pattern::LastTile:
      return "提溜";
  }
  return "";
}

// The bytes hold separate half-byte fields. A case clears the half it writes and keeps the other,
// so DoubleWildPair with Dragon gives cb = 0x20 | 0x01 = 0x21. Two patterns for the same half
// would leave just the later one, so EvaluateWin picks at most one per half.
PatternBytes BytesFor(const std::vector<Pattern>& patterns) {
  PatternBytes b;
  for (Pattern p : patterns) {
    switch (p) {
      case Pattern::Heavenly:
        b.a = static_cast<std::uint8_t>((b.a & 0x0F) | 0x20);
        break;
      case Pattern::Earthly:
        b.a = static_cast<std::uint8_t>((b.a & 0x0F) | 0x10);
        break;
      case Pattern::RobbingKong:
        b.a = static_cast<std::uint8_t>((b.a & 0x0F) | 0x30);
        break;
      case Pattern::WildDraw:
        b.a = static_cast<std::uint8_t>((b.a & 0xF0) | 0x03);
        break;
      case Pattern::KongDraw:
        b.a = static_cast<std::uint8_t>((b.a & 0xF0) | 0x01);
        break;
      case Pattern::ConcealedKongDraw:
        b.a = static_cast<std::uint8_t>((b.a & 0xF0) | 0x02);
        break;
      case Pattern::NoWild:
        b.b = static_cast<std::uint8_t>((b.b & 0x0F) | 0x10);
        break;
      case Pattern::WildPair:
        b.cb = static_cast<std::uint8_t>((b.cb & 0x0F) | 0x10);
        break;
      case Pattern::DoubleWildPair:
        b.cb = static_cast<std::uint8_t>((b.cb & 0x0F) | 0x20);
        break;
      case Pattern::CatchFive:
        b.d = static_cast<std::uint8_t>((b.d & 0x0F) | 0x10);
        break;
      case Pattern::Dragon:
        b.cb = static_cast<std::uint8_t>((b.cb & 0xF0) | 0x01);
        break;
      // Writes two fields, the dragon mark in cb and the wild-suit mark in b; the high half of b,
      // used by NoWild, is kept.
      case Pattern::WildSuitDragon:
        b.cb = static_cast<std::uint8_t>((b.cb & 0xF0) | 0x01);
        b.b = static_cast<std::uint8_t>((b.b & 0xF0) | 0x01);
        break;
      case Pattern::SevenPairs:
        b.d = static_cast<std::uint8_t>((b.d & 0xF0) | 0x04);
        break;
      case Pattern::FullSuit:
        b.d = static_cast<std::uint8_t>((b.d & 0xF0) | 0x02);
        break;
      case Pattern::LastTile:
        b.d = static_cast<std::uint8_t>((b.d & 0xF0) | 0x01);
        break;
    }
  }
  return b;
}

std::string PatternText(const PatternBytes& bytes) {
  // The words the settlement sheet shows for these bytes, so that the server's log and the players' sheets
  // never tell a hand differently.
  return std::string(text::TrimBlanks(results::PatternText(bytes.a, bytes.b, bytes.cb, bytes.d)));
}

namespace {

int LaidMelds(const WinContext& ctx) {
  return static_cast<int>(ctx.hand.melds.size());
}

// The validity test keeps an empty tile from matching when the hand has no wild tile.
bool IsWild(const WinContext& ctx, Tile t) {
  return IsValidTile(ctx.wild) && t == ctx.wild;
}

// The hand before the winning tile came: 3n + 1 concealed tiles.
std::vector<Tile> HandBefore(const WinContext& ctx) {
  std::vector<Tile> before = ctx.hand.concealed;
  RemoveTile(before, ctx.winningTile);
  return before;
}

// 混吊 and 双混吊: without the winning tile the hand was complete melds and one lone wild tile waiting for
// its pair.
bool WaitedOnWildPair(const WinContext& ctx) {
  std::vector<Tile> before = HandBefore(ctx);
  // Without a wild tile in hand there is no such wait. With no melds laid, 13 - 1 = 12 tiles must
  // form 4 melds; with one laid, 10 - 1 = 9 must form 3.
  if (!RemoveTile(before, ctx.wild)) return false;
  return FormsMelds(before, 4 - LaidMelds(ctx), ctx.wild);
}

// 捉五: a natural 5 completing 4-5-6 of its suit as the middle tile, the 4 and the 6 held as themselves.
bool CaughtFive(const WinContext& ctx) {
  const Tile t = ctx.winningTile;
  if (!IsSuited(t) || Rank(t) != 5 || IsWild(ctx, t)) return false;
  const Tile four = static_cast<Tile>(t - 1), six = static_cast<Tile>(t + 1);
  if (IsWild(ctx, four) || IsWild(ctx, six)) return false;
  std::vector<Tile> rest = HandBefore(ctx);
  if (!RemoveTile(rest, four) || !RemoveTile(rest, six)) return false;
  // The 4-5-6 counts as one more finished meld. With none laid, the 13 - 2 = 11 tiles left must
  // make three melds and a pair.
  return IsWinningHand(rest, LaidMelds(ctx) + 1, ctx.wild);
}

// 龙: 1 to 9 of one suit among the concealed tiles (wild tiles may fill gaps), the rest a winning shape.
bool HasDragonIn(const WinContext& ctx, int suitBits) {
  // The run takes the place of three of the four melds, so at most one can be laid.
  if (LaidMelds(ctx) > 1) return false;
  std::vector<Tile> rest = ctx.hand.concealed;
  int missing = 0;
  for (int r = 1; r <= 9; ++r) {
    const Tile t = static_cast<Tile>((suitBits << 4) | r);
    // Held tiles are used before wild ones fill in. In the wild tile's own suit one copy covers
    // its own rank, and a gap needs a further copy.
    if (!RemoveTile(rest, t)) ++missing;
  }
  for (int i = 0; i < missing; ++i)
    if (!RemoveTile(rest, ctx.wild)) return false;
  // With no meld laid, 14 - 9 = 5 tiles remain for a meld and the pair; with one laid, the 2 left
  // must be the pair.
  return IsWinningHand(rest, LaidMelds(ctx) + 3, ctx.wild);
}

// 满贯: every tile of the hand, melds included, of one suit; wild tiles count as that suit.
bool IsFullSuit(const WinContext& ctx) {
  // 0 means that no suit has been seen; the first suited tile that isn't wild fixes it.
  int suit = 0;
  auto fits = [&](Tile t) {
    if (IsWild(ctx, t)) return true;
    if (!IsSuited(t)) return false;
    if (suit == 0) suit = SuitBits(t);
    return SuitBits(t) == suit;
  };
  for (Tile t : ctx.hand.concealed)
    if (!fits(t)) return false;
  // One stored tile speaks for its whole meld. Wind and dragon sets store an honour tile, which
  // belongs to no suit.
  for (const Meld& m : ctx.hand.melds)
    if (!fits(m.tile)) return false;
  return true;
}

int Product(const std::vector<Pattern>& ps) {
  int m = 1;
  for (Pattern p : ps) m *= PatternMultiplier(p);
  return m;
}

}  // namespace

PatternResult EvaluateWin(const WinContext& ctx) {
  PatternResult res;
  res.wins = IsWinningHand(ctx.hand.concealed, LaidMelds(ctx), ctx.wild);
  if (!res.wins) return res;
  std::vector<Pattern>& ps = res.patterns;
  // One of these three at most is added, and it shuts off the patterns below. The dealer needs a
  // self-drawn tile, while another seat may also win its first turn on a discard.
  if (ctx.robbing) {
    ps.push_back(Pattern::RobbingKong);
  } else if (ctx.firstTurn && ctx.isDealer && ctx.selfDrawn) {
    ps.push_back(Pattern::Heavenly);
  } else if (ctx.firstTurn && !ctx.isDealer) {
    ps.push_back(Pattern::Earthly);
  }
  if (ps.empty()) {
    // The concealed kong goes first because the engine sets afterKong along with it. A wild
    // replacement tile counts for the kong and not as WildDraw, since both use the low half of A.
    if (ctx.selfDrawn && ctx.afterConcealedKong) {
      ps.push_back(Pattern::ConcealedKongDraw);
    } else if (ctx.selfDrawn && ctx.afterKong) {
      ps.push_back(Pattern::KongDraw);
    } else if (ctx.selfDrawn && IsWild(ctx, ctx.winningTile)) {
      ps.push_back(Pattern::WildDraw);
    }
    if (CountOf(ctx.hand.concealed, ctx.wild) == 0 || !IsValidTile(ctx.wild)) ps.push_back(Pattern::NoWild);
    if (IsValidTile(ctx.wild) && WaitedOnWildPair(ctx))
      ps.push_back(IsWild(ctx, ctx.winningTile) ? Pattern::DoubleWildPair : Pattern::WildPair);
    if (CaughtFive(ctx)) ps.push_back(Pattern::CatchFive);
    const int wildSuit = IsSuited(ctx.wild) ? SuitBits(ctx.wild) : 0;
    // The wild tile's suit is tried first because its dragon pays 4 instead of 2.
    if (wildSuit && HasDragonIn(ctx, wildSuit)) {
      ps.push_back(Pattern::WildSuitDragon);
    } else if (HasDragonIn(ctx, 2) || HasDragonIn(ctx, 4) || HasDragonIn(ctx, 8)) {
      ps.push_back(Pattern::Dragon);
    }
    // These share the low half of D, so the first that fits is taken: seven pairs in one suit
    // count as SevenPairs, and LastTile is left for hands of neither shape.
    if (LaidMelds(ctx) == 0 && IsSevenPairs(ctx.hand.concealed, ctx.wild)) {
      ps.push_back(Pattern::SevenPairs);
    } else if (IsFullSuit(ctx)) {
      ps.push_back(Pattern::FullSuit);
    } else if (ctx.lastTile) {
      ps.push_back(Pattern::LastTile);
    }
  }
  // Both values come from the same list. KongDraw, NoWild and CatchFive give a = 0x01, b = 0x10, d
  // = 0x10 and a multiplier of 2 * 2 * 2 = 8.
  res.bytes = BytesFor(ps);
  res.multiplier = Product(ps);
  return res;
}

}  // namespace qimbo::rules
