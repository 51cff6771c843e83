/*
 * Plays one hand as a state machine: the constructor deals and offers the dealer his turn, then
 * Act and Answer move play on until a win or an empty wall ends it. The shared state is pending_,
 * which says whether a turn or a set of claims is awaited and what each seat may choose. A discard
 * or an added kong opens claims; once these are resolved, a win, a meld or the next draw follows.
 * Hands and flags must be updated before the next offer, since offers are computed from them at
 * that moment.
 */
#include "server/rules/hand_engine.h"

#include <algorithm>

namespace qimbo::rules {

namespace {

std::size_t S(int seat) {
  // The mask wraps any seat number into 0 to 3, so callers that must refuse a bad seat check the
  // range themselves.
  return static_cast<std::size_t>(seat & 3);
}

bool Contains(const std::vector<Tile>& v, Tile t) {
  return std::find(v.begin(), v.end(), t) != v.end();
}

}  // namespace

ClaimAction ClaimFromFrame(int code) {
  switch (code) {
    case kClaimPung:
      return {ClaimAction::Pung};
    case kClaimKongWithDiscard:
      return {ClaimAction::Kong};
    case kClaimWin:
      return {ClaimAction::Win};
    default:
      return {};
  }
}

HandSetup MakeHandSetup(int dealer, Rng& rng) {
  HandSetup s;
  s.dealer = dealer & 3;
  // Tiles and dice come from the same generator, so swapping these two calls would give a
  // different hand for the same random sequence.
  s.tiles = ShuffledTiles(rng);
  s.dice = RollHandDice(rng);
  return s;
}

HandEngine::HandEngine(const HandSetup& setup) : setup_(setup), wall_(setup.tiles, setup.dealer, setup.dice) {
  setup_.dealer &= 3;
  result_.dealer = setup_.dealer;
  result_.challenge = setup_.challenge;
  result_.dealerKick = setup_.dealerKick;
  result_.drawKongRule = setup_.drawKongRule;
  result_.wildTile = wall_.WildTile();
  DealAll();
}

void HandEngine::SetChallenges(const std::array<int, 4>& challenge, bool dealerKick) {
  // The result took its own copy at construction, so both places are written to keep them in step.
  setup_.challenge = challenge;
  setup_.dealerKick = dealerKick;
  result_.challenge = challenge;
  result_.dealerKick = dealerKick;
}

void HandEngine::SetDrawKongRule(DrawKongRule rule) {
  setup_.drawKongRule = rule;
  result_.drawKongRule = rule;
}

void HandEngine::DealAll() {
  // Three rounds of four tiles from the dealer on, then one tile each, then the dealer's fourteenth.
  for (int round = 0; round < 3; ++round) {
    // Three rounds give each seat 12 tiles. The five single draws below bring the dealer, served
    // at k = 0 and k = 4, to 14 and the others to 13.
    for (int k = 0; k < 4; ++k) {
      const int seat = (setup_.dealer + k) & 3;
      HandEvent e;
      e.kind = HandEvent::Deal;
      e.seat = seat;
      for (Tile& t : e.tiles) {
        t = wall_.DrawFront();
        hands_[S(seat)].concealed.push_back(t);
      }
      Emit(e);
    }
  }
  for (int k = 0; k < 5; ++k) {
    const int seat = (setup_.dealer + k) & 3;
    HandEvent e;
    e.kind = HandEvent::Draw;
    e.seat = seat;
    e.tile = wall_.DrawFront();
    hands_[S(seat)].concealed.push_back(e.tile);
    // The dealer's last tile counts as drawn; without this OfferSelf would withdraw a win on the
    // dealt hand.
    if (k == 4) hands_[S(seat)].lastDrawn = e.tile;
    Emit(e);
  }
  turnAfterKong_ = false;
  turnAfterConcealed_ = false;
  OfferSelf(setup_.dealer);
}

bool HandEngine::OpeningTurn(int seat) const {
  // The dealer may still lay out a set on his second turn; the others before their first discard.
  return hands_[S(seat)].discardsMade < (seat == setup_.dealer ? 2 : 1);
}

void HandEngine::StartTurn(int seat, bool drawFromBack) {
  // The caller's flag marks a kong's replacement draw, while the member only moves the next
  // ordinary draw to the back end after a dragon set.
  const bool back = drawFromBack || nextDrawFromBack_;
  SeatHand& h = hands_[S(seat)];
  const Tile t = back ? wall_.DrawReplacement() : wall_.DrawFront();
  if (t == kNoTile) {
    FinishDrawn();
    return;
  }
  nextDrawFromBack_ = false;
  // Set from the argument and not from `back`, so a draw moved to the back by an earlier dragon
  // set does not count as a win after a kong.
  turnAfterKong_ = drawFromBack;
  turnAfterConcealed_ = false;
  h.concealed.push_back(t);
  h.lastDrawn = t;
  // SetMaterial later holds back one copy of each tile recorded here, so a tile drawn after one
  // set cannot complete another.
  if (openingSetMade_[S(seat)] && h.discardsMade == 0) h.openingDraws.push_back(t);
  HandEvent e;
  e.kind = HandEvent::Draw;
  e.seat = seat;
  e.tile = t;
  e.fromBack = back;
  Emit(e);
  OfferSelf(seat);
}

void HandEngine::OfferSelf(int seat) {
  const SeatHand& h = hands_[S(seat)];
  // Replacing the whole record drops old claimants and the robbing mark. The options are read from
  // the hand right away, so melds, removals and lastDrawn must be settled before this call.
  pending_ = Pending{};
  pending_.kind = Pending::Turn;
  pending_.seat = seat;
  pending_.self =
      OptionsAfterDraw(h, WildTile(), IndicatorTile(), OpeningTurn(seat), wall_.CanDrawReplacement());
  if (h.lastDrawn == kNoTile) pending_.self.win = false;  // after a pung: the win was the discard's to claim
}

void HandEngine::EmitClaim(int seat, std::uint8_t code, Tile a, Tile b, Tile c) {
  HandEvent e;
  e.kind = HandEvent::Claim;
  e.seat = seat;
  e.code = code;
  e.claimTiles = {a, b, c};
  e.tile = c;
  Emit(e);
}

void HandEngine::RecordKong(int seat, MeldKind kind, Tile tile) {
  result_.kongs.push_back({seat, kind, tile});
  // Any kong, opening sets included, interrupts the run of four equal first discards.
  chanOpen_ = false;
}

bool HandEngine::Act(int seat, const TurnAction& action) {
  // A refused action returns false before anything has changed, so the caller may simply try
  // another. The range test is needed besides the mask, because seat 5 would otherwise pass as
  // seat 1.
  if (pending_.kind != Pending::Turn || (seat & 3) != pending_.seat || seat < 0 || seat > 3) return false;
  SeatHand& h = hands_[S(seat)];
  // This refers into pending_, which the next offer overwrites, so the options must be checked
  // before a case calls StartTurn, OfferSelf or DoDiscard.
  const SelfOptions& o = pending_.self;
  const Tile t = action.tile;
  switch (action.kind) {
    case TurnAction::Win:
      if (!o.win) return false;
      FinishWin(seat, h.lastDrawn, true, -1);
      return true;
    case TurnAction::Discard:
      if (!Contains(LegalDiscards(h), t)) return false;
      return DoDiscard(seat, t, 0);
    case TurnAction::Stage:
      // Only the chosen tile is tested here, not the stricter stage option, which needs every
      // stage tile to leave a ready hand.
      if (!StageLeavesReady(h, t, WildTile(), IndicatorTile())) return false;
      return DoDiscard(seat, t, 1);
    case TurnAction::Blast:
      if (!Contains(o.blastTiles, t)) return false;
      return DoDiscard(seat, t, 2);
    case TurnAction::ConcealedKong:
      if (!Contains(o.concealedKongs, t)) return false;
      for (int i = 0; i < 4; ++i) RemoveTile(h.concealed, t);
      h.melds.push_back({MeldKind::ConcealedKong, t, -1});
      EmitClaim(seat, kClaimConcealedKong, t, t, t);
      RecordKong(seat, MeldKind::ConcealedKong, t);
      StartTurn(seat, true);
      // Must follow StartTurn, which clears this flag for each tile it draws.
      turnAfterConcealed_ = true;  // a win on this replacement tile is 暗杠杠开
      return true;
    case TurnAction::AddedKong: {
      if (!Contains(o.addedKongs, t)) return false;
      // The tile is offered to the other seats first (抢胡); the kong stands, and is shown, only if nobody
      // robs it.
      RemoveTile(h.concealed, t);
      // The owner is stored and the tile removed before claims open, because with no possible
      // robber OpenClaims resolves at once and completes the kong inside this call.
      pendingAddedKongSeat_ = seat;
      OpenClaims(seat, t, true);
      return true;
    }
    case TurnAction::WindSet:
      if (!o.windSet) return false;
      for (Tile w : {kEast, kSouth, kWest, kNorth}) RemoveTile(h.concealed, w);
      h.melds.push_back({MeldKind::WindSet, kEast, -1});
      openingSetMade_[S(seat)] = true;
      // The event holds three tiles for a set of four, so west is left out.
      EmitClaim(seat, kClaimConcealedKong, kEast, kSouth, kNorth);
      RecordKong(seat, MeldKind::WindSet, kEast);
      StartTurn(seat, true);
      return true;
    case TurnAction::DragonSet:
      if (!o.dragonSet) return false;
      for (Tile d : {kRed, kGreen, kWhite}) RemoveTile(h.concealed, d);
      h.melds.push_back({MeldKind::DragonSet, kRed, -1});
      openingSetMade_[S(seat)] = true;
      EmitClaim(seat, kClaimConcealedKong, kRed, kGreen, kWhite);
      RecordKong(seat, MeldKind::DragonSet, kRed);
      // Three tiles leave a complete hand: no replacement of its own, but the table's next draw comes from
      // the back end, as the table draws it after every kong.
      nextDrawFromBack_ = true;
      // With no drawn tile OfferSelf withdraws the win, so the seat goes on with a discard or
      // another offered move.
      h.lastDrawn = kNoTile;
      OfferSelf(seat);
      return true;
  }
  return false;
}

bool HandEngine::DoDiscard(int seat, Tile tile, int kind) {
  SeatHand& h = hands_[S(seat)];
  // The kinds are 0 for a plain discard, 1 for a stage and 2 for a blast; the last two lock the
  // hand for good.
  if (!RemoveTile(h.concealed, tile)) return false;
  // The tile goes on the pile before claims open, since a claim takes it back off the end.
  discards_[S(seat)].push_back(tile);
  ++h.discardsMade;
  h.lastDrawn = kNoTile;
  if (kind == 1) {
    ++h.stageCount;
    h.locked = true;
  } else if (kind == 2) {
    h.blast = true;
    h.locked = true;
  }
  HandEvent e;
  e.kind = HandEvent::Discard;
  e.seat = seat;
  e.tile = tile;
  e.discardKind = kind;
  // 铲: the first four discards of the hand, one by each seat with nothing laid in between, are the same
  // tile.
  if (chanOpen_) {
    // The first discard sets the tile and raises the count to 1; three more equal ones reach 4. A
    // different tile closes the check for the rest of the hand.
    if (firstDiscardCount_ == 0) firstDiscardTile_ = tile;
    if (tile != firstDiscardTile_) {
      chanOpen_ = false;
    } else if (++firstDiscardCount_ == 4) {
      e.chan = true;
      result_.chan = true;
      chanOpen_ = false;
    }
  }
  Emit(e);
  OpenClaims(seat, tile, false);
  return true;
}

void HandEngine::OpenClaims(int discarder, Tile tile, bool robbing) {
  pending_ = Pending{};
  pending_.kind = Pending::Claims;
  pending_.seat = discarder;
  pending_.tile = tile;
  pending_.robbing = robbing;
  // Answers to an earlier discard must go, or they would count as answers to this one.
  answers_ = {};
  claimDiscarder_ = discarder;
  bool any = false;
  for (int k = 1; k < 4; ++k) {
    const int s = (discarder + k) & 3;
    DiscardOptions o = OptionsForDiscard(hands_[S(s)], tile, WildTile(), robbing);
    // A kong needs a replacement tile, so it is withdrawn when the wall has none; pung and win
    // remain.
    if (!wall_.CanDrawReplacement()) o.kong = false;
    if (o.Any()) {
      pending_.claimants[S(s)] = o;
      any = true;
    }
  }
  // With nobody to ask, play moves straight on, so the next seat may already have drawn when the
  // discard call returns.
  if (!any) ResolveClaims();
}

bool HandEngine::Answer(int seat, const ClaimAction& action) {
  if (pending_.kind != Pending::Claims || seat < 0 || seat > 3) return false;
  const auto& o = pending_.claimants[S(seat)];
  // Each claimant answers once and cannot change it; seats without an option are refused.
  if (!o || answers_[S(seat)]) return false;
  switch (action.kind) {
    case ClaimAction::Pass:
      break;
    case ClaimAction::Win:
      if (!o->win) return false;
      break;
    case ClaimAction::Pung:
      if (!o->pung) return false;
      break;
    case ClaimAction::Kong:
      if (!o->kong) return false;
      break;
  }
  answers_[S(seat)] = action;
  // Even a win waits for the remaining claimants, because a seat nearer to the discarder may also
  // call one. If seat 1 discards and seats 3 and 0 both call a win, seat 3 takes it.
  for (int s = 0; s < 4; ++s)
    if (pending_.claimants[S(s)] && !answers_[S(s)]) return true;
  ResolveClaims();
  return true;
}

void HandEngine::ResolveClaims() {
  const int from = claimDiscarder_;
  // Copied out because the calls below replace pending_.
  const Tile tile = pending_.tile;
  const bool robbing = pending_.robbing;
  // A win goes first, and only the first seat in turn order from the discarder wins.
  for (int k = 1; k < 4; ++k) {
    const int s = (from + k) & 3;
    if (answers_[S(s)] && answers_[S(s)]->kind == ClaimAction::Win) {
      FinishWin(s, tile, false, from);
      return;
    }
  }
  for (int k = 1; k < 4; ++k) {
    const int s = (from + k) & 3;
    if (!answers_[S(s)]) continue;
    const ClaimAction a = *answers_[S(s)];
    SeatHand& h = hands_[S(s)];
    if (a.kind == ClaimAction::Kong) {
      for (int i = 0; i < 3; ++i) RemoveTile(h.concealed, tile);
      h.melds.push_back({MeldKind::KongWithDiscard, tile, from});
      // The claimed tile now belongs to the meld, so it leaves the discarder's pile, where it was
      // the latest entry.
      if (!discards_[S(from)].empty()) discards_[S(from)].pop_back();
      anyClaimMade_ = true;
      EmitClaim(s, kClaimKongWithDiscard, tile, tile, tile);
      RecordKong(s, MeldKind::KongWithDiscard, tile);
      turnAfterConcealed_ = false;
      StartTurn(s, true);
      return;
    }
    if (a.kind == ClaimAction::Pung) {
      for (int i = 0; i < 2; ++i) RemoveTile(h.concealed, tile);
      h.melds.push_back({MeldKind::Pung, tile, from});
      if (!discards_[S(from)].empty()) discards_[S(from)].pop_back();
      anyClaimMade_ = true;
      chanOpen_ = false;
      EmitClaim(s, kClaimPung, tile, tile, tile);
      // A pung draws nothing: 13 concealed tiles less two leave 11, which is 3n + 2, so the seat
      // must discard. Clearing the drawn tile also rules out a win on this turn.
      h.lastDrawn = kNoTile;
      turnAfterKong_ = false;
      OfferSelf(s);
      return;
    }
  }
  if (robbing) {
    // Nobody robbed the kong: it stands, and its owner draws the replacement.
    const int owner = pendingAddedKongSeat_;
    // The existing pung is upgraded in place and keeps the seat it was claimed from. The fourth
    // tile already left the concealed tiles in Act.
    for (Meld& m : hands_[S(owner)].melds) {
      if (m.kind == MeldKind::Pung && m.tile == tile) {
        m.kind = MeldKind::AddedKong;
        break;
      }
    }
    EmitClaim(owner, kClaimAddedKong, tile, tile, tile);
    RecordKong(owner, MeldKind::AddedKong, tile);
    StartTurn(owner, true);
    return;
  }
  turnAfterKong_ = false;
  turnAfterConcealed_ = false;
  StartTurn((from + 1) & 3, false);
}

void HandEngine::FinishWin(int seat, Tile tile, bool selfDrawn, int from) {
  const SeatHand& h = hands_[S(seat)];
  // Read before pending_ is reset at the end of this method.
  const bool robbing = pending_.kind == Pending::Claims && pending_.robbing;
  WinContext ctx;
  ctx.hand = h;
  if (!selfDrawn) {
    // The winning discard is judged with the hand but stays out of it: the hand keeps its concealed tiles
    // only, as the table reveals them, and the players' tables lay the discard beside it themselves.
    ctx.hand.concealed.push_back(tile);
    // A robbed tile never reached the discards; popping here would remove an earlier discard of
    // the kong's owner.
    if (!robbing && from >= 0 && !discards_[S(from)].empty()) discards_[S(from)].pop_back();
  }
  ctx.winningTile = tile;
  ctx.wild = WildTile();
  ctx.selfDrawn = selfDrawn;
  ctx.isDealer = seat == setup_.dealer;
  // Only melds claimed from a discard end the first turn for everyone; kongs a seat lays from its
  // own tiles do not.
  ctx.firstTurn = h.discardsMade == 0 && !anyClaimMade_;
  // The flag is still set while the discard after a replacement draw is being claimed, so
  // selfDrawn must be tested as well.
  ctx.afterKong = selfDrawn && turnAfterKong_;
  ctx.afterConcealedKong = selfDrawn && turnAfterKong_ && turnAfterConcealed_;
  ctx.robbing = robbing;
  ctx.lastTile = !wall_.CanDrawFront();
  if (robbing) robbed_ = {pendingAddedKongSeat_, tile};
  result_.winner = seat;
  result_.selfDrawn = selfDrawn;
  result_.payer = selfDrawn ? -1 : from;
  result_.patterns = EvaluateWin(ctx);
  for (int s = 0; s < 4; ++s) {
    result_.stageCount[S(s)] = hands_[S(s)].stageCount;
    result_.blast[S(s)] = hands_[S(s)].blast;
  }
  HandEvent e;
  e.kind = HandEvent::Win;
  e.seat = seat;
  e.tile = tile;
  e.from = selfDrawn ? -1 : from;
  Emit(e);
  pending_ = Pending{};
  pending_.kind = Pending::Over;
}

std::vector<Tile> HandEngine::RevealedTiles(int seat) const {
  std::vector<Tile> tiles = hands_[S(seat)].concealed;
  // The kong a win robbed never stood: on the players' tables its tile is still in its owner's hand.
  if (robbed_.first == (seat & 3)) tiles.push_back(robbed_.second);
  return tiles;
}

void HandEngine::FinishDrawn() {
  result_.winner = -1;
  for (int s = 0; s < 4; ++s) {
    result_.stageCount[S(s)] = hands_[S(s)].stageCount;
    result_.blast[S(s)] = hands_[S(s)].blast;
  }
  HandEvent e;
  e.kind = HandEvent::DrawnHand;
  Emit(e);
  pending_ = Pending{};
  // In this state Act and Answer refuse every call, so the result stays as it is.
  pending_.kind = Pending::Over;
}

}  // namespace qimbo::rules
