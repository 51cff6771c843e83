#include "server/game/table.h"

#include <algorithm>

#include "server/rules/patterns.h"
#include "text/gbk.h"

namespace qimbo::game {

namespace {

constexpr int kMeldFlag = 0x2000;
constexpr int kPassBit = 0x01;
constexpr int kPung = 8, kKongWithDiscard = 16, kConcealedKong = 32, kAddedKong = 64, kWin = 128, kPass = 1;

// What a player away from the table, or back in the middle of a hand, is still told: the results of hands,
// ready marks, chat and the end of the game. The moves of a hand it did not see from its deal on would not
// fit its table.
bool KeptForAbsent(const net::CommandFrame& f) {
  switch (f[3]) {
    case 9:
    case 15:
    case 17:
    case 19:
    case 22:
    case 23:
    case 91:
    case 92:
      return true;
    default:
      return false;
  }
}

int Bit(int seat) {
  return 1 << seat;
}

net::CommandFrame Make(int command, int seatBit, std::array<int, 4> values = {}) {
  net::CommandRecord r;
  r.command = static_cast<std::int16_t>(command);
  r.Seat = static_cast<std::uint8_t>(seatBit);
  for (std::size_t i = 0; i < 4; ++i) r.value[i] = static_cast<std::int16_t>(values[i]);
  net::CommandFrame f{};
  net::EncodeHeader(r, f);
  return f;
}

void PutBytes(net::CommandFrame& f, std::size_t at, std::size_t room, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size() && i < room && at + i < f.size(); ++i)
    f[at + i] = static_cast<std::uint8_t>(bytes[i]);
}

std::string Gbk(const std::string& utf8) {
  const std::vector<std::uint8_t> b = text::Utf8ToGbk(utf8);
  return std::string(b.begin(), b.end());
}

void PutLe64(net::CommandFrame& f, std::size_t at, std::int64_t v) {
  auto u = static_cast<std::uint64_t>(v);
  for (std::size_t i = 0; i < 8; ++i) {
    f[at + i] = static_cast<std::uint8_t>(u & 0xFF);
    u >>= 8;
  }
}

rules::MeldKind KindOfMeld(int code) {
  switch (code) {
    case kKongWithDiscard:
      return rules::MeldKind::KongWithDiscard;
    case kConcealedKong:
      return rules::MeldKind::ConcealedKong;
    case kAddedKong:
      return rules::MeldKind::AddedKong;
    default:
      return rules::MeldKind::Pung;
  }
}

void Remove(std::vector<Tile>& hand, Tile t, int count) {
  for (int i = 0; i < count; ++i) {
    const auto it = std::find(hand.begin(), hand.end(), t);
    if (it != hand.end()) hand.erase(it);
  }
}

bool Holds(const std::vector<Tile>& hand, Tile t) {
  return std::find(hand.begin(), hand.end(), t) != hand.end();
}

}  // namespace

Table::Table(int id, TableOptions options) : id_(id), o_(options), rng_(options.seed * 7919 + id) {}

int Table::FreeSeat() const {
  if (phase_ != Phase::kSeating) return -1;
  for (int s = 0; s < 4; ++s) {
    if (!seats_[static_cast<std::size_t>(s)].taken) return s;
  }
  return -1;
}

bool Table::Human(int seat) const {
  return seat >= 0 && seat < 4 && seats_[static_cast<std::size_t>(seat)].human;
}

std::string Table::SeatName(int seat) const {
  if (seat < 0 || seat >= 4) return {};
  const std::string& a = seats_[static_cast<std::size_t>(seat)].account;
  return text::GbkToUtf8(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(a.data()), a.size()));
}

std::array<std::int64_t, 4> Table::Coins() const {
  std::array<std::int64_t, 4> c{};
  for (std::size_t s = 0; s < 4; ++s) c[s] = seats_[s].coins;
  return c;
}

// ---- Frames out ----

void Table::Send(int seat, const net::CommandFrame& f) {
  if (seat >= kFirstWatcher) {
    out_.push_back({seat, f, false});
    return;
  }
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  if (!s.human) return;
  if (s.rejoining && f[3] == 4) s.rejoining = false;  // a new deal: the player plays again
  if (!s.connected) {
    if (KeptForAbsent(f)) s.missed.push_back(f);
  } else if (!s.rejoining || KeptForAbsent(f)) {
    out_.push_back({seat, f, false});
  }
}

void Table::Broadcast(const net::CommandFrame& f) {
  for (int s = 0; s < 4; ++s) Send(s, f);
  SendToWatchers(f);
}

void Table::SendToWatchers(const net::CommandFrame& f) {
  for (int w : watchers_) out_.push_back({w, f, false});
}

std::vector<Outgoing> Table::TakeOutput() {
  std::vector<Outgoing> o;
  o.swap(out_);
  return o;
}

// A player's profile: seat field 15 for the player's own first profile, 0 for a newcomer, the seat bit once
// seated.
net::CommandFrame Table::ProfileFrame(int about, int seatField) const {
  const SeatState& s = seats_[static_cast<std::size_t>(about)];
  net::CommandFrame f = Make(20, seatField);
  PutBytes(f, 16, 32, s.nickname);
  PutBytes(f, 48, 16, s.human ? "m2" : "m" + std::to_string(about + 3));
  f[64] = static_cast<std::uint8_t>(about % 2 == 0 ? 1 : 0);
  PutBytes(f, 72, 8, Gbk("本地"));
  PutLe64(f, 80, 1000);
  PutLe64(f, 96, s.coins);
  PutBytes(f, 112, 16, Gbk(s.human ? "雀士" : "雀圣"));
  PutBytes(f, 168, 16, s.account);
  PutBytes(f, 184, 24, Gbk(s.human ? "玩家" : "电脑"));
  return f;
}

// ---- Seating ----

int Table::Sit(const std::string& account, std::int64_t now) {
  const int seat = FreeSeat();
  if (seat < 0) return -1;
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  s = SeatState{};
  s.taken = s.human = s.connected = true;
  s.account = account.substr(0, 16);
  s.nickname = s.account;
  s.coins = o_.startCoins;
  s.ticket = (static_cast<std::uint32_t>(id_ & 0x7F) << 24) | (static_cast<std::uint32_t>(seat) << 20) |
             static_cast<std::uint32_t>(rng_() & 0xFFFFF);
  // Accepted; the turn time after an action is twice the low nibble of the second value.
  Send(seat, Make(18, Bit(seat), {0, std::clamp(o_.turnSeconds / 2, 1, 15), 0, 1}));
  Send(seat, ProfileFrame(seat, 15));
  if (FreeSeat() < 0) {
    StartGame(now);
  } else if (!deadline_) {
    deadline_ = now + o_.seatWaitMs;
  }
  return seat;
}

void Table::StartGame(std::int64_t now) {
  static const std::array<const char*, 4> kRobotNames{"电脑东", "电脑南", "电脑西", "电脑北"};
  for (int seat = 0; seat < 4; ++seat) {
    SeatState& s = seats_[static_cast<std::size_t>(seat)];
    if (s.taken) continue;
    s = SeatState{};
    s.taken = true;
    s.account = "robot" + std::to_string(id_) + std::to_string(seat);
    s.nickname = Gbk(kRobotNames[static_cast<std::size_t>(seat)]);
    s.coins = o_.startCoins;
  }
  // Every player sees the others arrive, then the seat names and the profiles with their seats, the others'
  // ready marks and the dealer of the first hand with the player's own reconnect ticket.
  for (int h = 0; h < 4; ++h) {
    if (!seats_[static_cast<std::size_t>(h)].human) continue;
    for (int k = 1; k < 4; ++k) Send(h, ProfileFrame((h + k) % 4, 0));
  }
  for (int s = 0; s < 4; ++s) {
    net::CommandFrame f = Make(3, Bit(s));
    PutBytes(f, 16, 16, seats_[static_cast<std::size_t>(s)].account);
    Broadcast(f);
  }
  for (int s = 0; s < 4; ++s) Broadcast(ProfileFrame(s, Bit(s)));
  dealer_ = 0;
  for (int h = 0; h < 4; ++h) {
    for (int s = 0; s < 4; ++s) {
      if (s == h) continue;
      net::CommandFrame f = Make(23, Bit(s), {0, 0, 0, 1});
      PutBytes(f, 16, 16, seats_[static_cast<std::size_t>(s)].account);
      Send(h, f);
    }
    net::CommandFrame start = Make(16, Bit(dealer_), {0, 0, 0, 2});
    std::uint32_t t = seats_[static_cast<std::size_t>(h)].ticket;
    for (std::size_t i = 0; i < 4; ++i) {
      start[268 + i] = static_cast<std::uint8_t>(t & 0xFF);
      t >>= 8;
    }
    Send(h, start);
  }
  StartHand(now);
}

// ---- A hand ----

void Table::StartHand(std::int64_t now) {
  ++handNumber_;
  kongs_ = 0;
  kongEvents_.clear();
  claimed_ = false;
  afterKong_ = 0;
  lastDrawn_ = 0;
  lastDiscard_ = 0;
  discarder_ = -1;
  wall_.emplace(o_.seed * 1000003ULL + static_cast<std::uint64_t>(id_) * 1009ULL +
                static_cast<std::uint64_t>(handNumber_));
  for (SeatState& s : seats_) {
    s.hand.clear();
    s.melds.clear();
    s.discards.clear();
    s.ready = false;
  }
  std::uniform_int_distribution<int> die(1, 6);
  for (int& d : dice_) d = die(rng_);
  Broadcast(Make(4, Bit(dealer_), {dice_[0], dice_[1], dice_[2], dice_[3]}));
  // The third throw counts tiles off the back end of the wall; the last of them is turned up, and the
  // tile after it in its cycle is the wild tile of the hand.
  const int trimmed = 2 * (dice_[4] + dice_[5]);
  for (int i = 0; i < trimmed; ++i) indicator_ = wall_->DrawBack();
  wild_ = NextInCycle(indicator_);
  Broadcast(Make(14, 0, {dice_[4], dice_[5], wild_, indicator_}));
  challenge_ = {};
  dealerKick_ = false;
  if (o_.preHandVotes) {
    OpenChallenges(now);
  } else {
    Deal(now);
  }
}

// ---- The votes before the deal ----

std::int64_t Table::VoteDeadline(std::int64_t now) const {
  bool human = false;
  for (int s = 0; s < 4; ++s) human = human || !PlayedByRobot(s);
  // A player's client answers an unanswered vote itself after eight seconds; the table waits a little longer.
  return now + (human ? std::max<std::int64_t>(o_.turnSeconds * 1000LL + o_.graceMs, 10000) : o_.robotMs);
}

void Table::OpenChallenges(std::int64_t now) {
  phase_ = Phase::kChallenges;
  answered_ = {};
  answered_[static_cast<std::size_t>(dealer_)] = true;
  for (int seat = 0; seat < 4; ++seat) {
    if (seat == dealer_) continue;
    Send(seat, Make(26, Bit(seat), {0, 1, 0, 0}));
  }
  deadline_ = VoteDeadline(now);
}

void Table::OnChallengeFrame(int seat, const net::CommandFrame& frame, std::int64_t now) {
  const net::CommandRecord r = net::DecodeHeader(frame);
  const bool accept = r.value[3] == 1;
  if (phase_ == Phase::kChallenges && r.value[1] == 2 && seat != dealer_ &&
      !answered_[static_cast<std::size_t>(seat)]) {
    answered_[static_cast<std::size_t>(seat)] = true;
    challenge_[static_cast<std::size_t>(seat)] = accept ? 1 : 0;
    Broadcast(Make(26, Bit(seat), {0, 0, 0, accept ? 1 : 0}));
    for (int s = 0; s < 4; ++s) {
      if (!answered_[static_cast<std::size_t>(s)] && !PlayedByRobot(s)) return;
    }
    CloseChallenges(now);
  } else if (phase_ == Phase::kDealerAnswer && r.value[1] == 6 && seat == dealer_) {
    dealerKick_ = accept;
    Broadcast(Make(26, Bit(seat), {0, 7, 0, accept ? 1 : 0}));
    CloseDealerAnswer(now);
  }
  // Anything else is an answer the table no longer waits for.
}

void Table::CloseChallenges(std::int64_t now) {
  // Robots challenge a dealer now and then; silent players do not.
  for (int seat = 0; seat < 4; ++seat) {
    if (answered_[static_cast<std::size_t>(seat)]) continue;
    const bool accept = PlayedByRobot(seat) && rng_() % 4 == 0;
    challenge_[static_cast<std::size_t>(seat)] = accept ? 1 : 0;
    Broadcast(Make(26, Bit(seat), {0, 0, 0, accept ? 1 : 0}));
  }
  bool any = false;
  for (int c : challenge_) any = any || c != 0;
  if (!any) return CloseDealerAnswer(now);
  phase_ = Phase::kDealerAnswer;
  Send(dealer_, Make(26, Bit(dealer_), {0, 5, 0, 0}));
  deadline_ = PlayedByRobot(dealer_) ? now + o_.robotMs : VoteDeadline(now);
}

void Table::CloseDealerAnswer(std::int64_t now) {
  if (phase_ == Phase::kDealerAnswer && PlayedByRobot(dealer_)) {
    dealerKick_ = rng_() % 3 == 0;
    Broadcast(Make(26, Bit(dealer_), {0, 7, 0, dealerKick_ ? 1 : 0}));
  }
  if (handNumber_ != 1) return Deal(now);
  // Before the first deal the table settles whether kongs are paid in a drawn hand.
  phase_ = Phase::kKongVote;
  answered_ = {};
  votes_ = {};
  for (int seat = 0; seat < 4; ++seat) Send(seat, Make(27, 0, {0, 0, 0, 0}));
  deadline_ = VoteDeadline(now);
}

void Table::OnKongVoteFrame(int seat, const net::CommandFrame& frame, std::int64_t now) {
  const net::CommandRecord r = net::DecodeHeader(frame);
  if (phase_ != Phase::kKongVote || answered_[static_cast<std::size_t>(seat)]) return;
  answered_[static_cast<std::size_t>(seat)] = true;
  votes_[static_cast<std::size_t>(seat)] = r.value[3] == 2 ? 2 : 1;
  for (int s = 0; s < 4; ++s) {
    if (!answered_[static_cast<std::size_t>(s)] && !PlayedByRobot(s)) return;
  }
  CloseKongVote(now);
}

void Table::CloseKongVote(std::int64_t now) {
  int kept = 0;
  for (int s = 0; s < 4; ++s) {
    // Robots and silent players keep the kong payments, as a client that lets the vote run out does.
    const int v = answered_[static_cast<std::size_t>(s)] ? votes_[static_cast<std::size_t>(s)] : 2;
    kept += v == 2 ? 1 : 0;
  }
  drawKongRule_ = kept >= 3 ? rules::DrawKongRule::KongsKept : rules::DrawKongRule::KongsVoid;
  Broadcast(Make(27, 0, {0, 0, 0, static_cast<int>(drawKongRule_)}));
  Deal(now);
}

void Table::Deal(std::int64_t now) {
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 4; ++k) {
      SeatState& s = seats_[static_cast<std::size_t>((dealer_ + k) % 4)];
      for (int i = 0; i < 4; ++i) s.hand.push_back(wall_->DrawFront());
    }
    for (int seat = 0; seat < 4; ++seat) {
      net::CommandFrame f = Make(1, 0, {0, 4, 0, 0});
      const std::vector<Tile>& h = seats_[static_cast<std::size_t>(seat)].hand;
      for (std::size_t i = 0; i < 4; ++i) {
        const auto t = static_cast<std::size_t>(round) * 4 + i;
        f[16 + 2 * i] = 0;
        f[17 + 2 * i] = static_cast<std::uint8_t>(h[t]);
      }
      Send(seat, f);
    }
    SendToWatchers(Make(1, 0, {0, 4, 0, 0}));
  }
  // The thirteenth tile for everybody from the dealer on, then the dealer's fourteenth.
  for (int k = 0; k <= 4; ++k) {
    const int seat = (dealer_ + k) % 4;
    const Tile t = wall_->DrawFront();
    seats_[static_cast<std::size_t>(seat)].hand.push_back(t);
    for (int to = 0; to < 4; ++to) Send(to, Make(5, Bit(seat), {0, 0, 0, to == seat ? t : 0}));
    SendToWatchers(Make(5, Bit(seat)));
  }
  const SeatState& d = seats_[static_cast<std::size_t>(dealer_)];
  PromptTurn(dealer_, SelfOptions(d.hand, d.melds, wild_), now);
}

void Table::PromptTurn(int seat, int options, std::int64_t now) {
  phase_ = Phase::kTurn;
  turn_ = seat;
  for (int to = 0; to < 4; ++to) {
    net::CommandFrame f = Make(6, Bit(seat), {to == seat && options != 0 ? options | kPassBit : 0, 0, 0, 0});
    f[100] = static_cast<std::uint8_t>(std::clamp(o_.turnSeconds, 2, 255));
    Send(to, f);
  }
  net::CommandFrame w = Make(6, Bit(seat));
  w[100] = static_cast<std::uint8_t>(std::clamp(o_.turnSeconds, 2, 255));
  SendToWatchers(w);
  deadline_ = DecisionDeadline(seat, now);
}

void Table::DrawFor(int seat, bool fromBack, std::int64_t now) {
  if (wall_->Left() <= std::max(0, o_.wallReserve)) {
    EndHand(-1, -1, now);
    return;
  }
  const Tile t = fromBack ? wall_->DrawBack() : wall_->DrawFront();
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  s.hand.push_back(t);
  lastDrawn_ = t;
  if (!fromBack) afterKong_ = 0;
  for (int to = 0; to < 4; ++to) Send(to, Make(5, Bit(seat), {0, 0, 0, to == seat ? t : 0}));
  SendToWatchers(Make(5, Bit(seat)));
  PromptTurn(seat, SelfOptions(s.hand, s.melds, wild_), now);
}

void Table::Discard(int seat, Tile tile, int kind, std::int64_t now) {
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  Remove(s.hand, tile, 1);
  s.discards.push_back(tile);
  Broadcast(Make(2, Bit(seat), {0, kind == 1 || kind == 2 ? kind : 0, 0, tile}));
  OpenClaims(seat, tile, now);
}

void Table::OpenClaims(int discarder, Tile tile, std::int64_t now) {
  lastDiscard_ = tile;
  discarder_ = discarder;
  claims_ = {};
  bool any = false, humanWaits = false;
  for (int k = 1; k < 4; ++k) {
    const int seat = (discarder + k) % 4;
    const int options = DiscardOptions(seats_[static_cast<std::size_t>(seat)].hand, tile, wild_);
    if (options == 0) continue;
    any = true;
    claims_[static_cast<std::size_t>(seat)].options = options;
    net::CommandFrame f = Make(6, Bit(seat), {options | kPassBit, 0, 0, 0});
    f[100] = static_cast<std::uint8_t>(std::clamp(o_.turnSeconds, 2, 255));
    Send(seat, f);
    if (!PlayedByRobot(seat)) humanWaits = true;
  }
  if (!any) {
    DrawFor((discarder + 1) % 4, false, now);
    return;
  }
  phase_ = Phase::kClaims;
  deadline_ = humanWaits ? now + o_.turnSeconds * 1000LL + o_.graceMs : now + o_.robotMs;
}

void Table::AnswerForClaimants() {
  for (int seat = 0; seat < 4; ++seat) {
    ClaimAnswer& a = claims_[static_cast<std::size_t>(seat)];
    if (a.options == 0 || a.answered) continue;
    a.answered = true;
    a.code = kPass;
    // A player who stays silent passes; a robot takes what helps it.
    if (!PlayedByRobot(seat)) continue;
    const std::vector<Tile>& hand = seats_[static_cast<std::size_t>(seat)].hand;
    if (a.options & 0x80) {
      a.code = kWin;
    } else if (a.options & 0x10) {
      a.code = kKongWithDiscard;
    } else if ((a.options & 0x08) && RobotWantsPung(hand, lastDiscard_, wild_)) {
      a.code = kPung;
    }
  }
}

void Table::ResolveClaims(std::int64_t now) {
  deadline_.reset();
  for (int k = 1; k < 4; ++k) {
    const int seat = (discarder_ + k) % 4;
    if (claims_[static_cast<std::size_t>(seat)].code != kWin) continue;
    Broadcast(Make(7, Bit(seat), {kWin, 0, 0, 0}));
    seats_[static_cast<std::size_t>(seat)].hand.push_back(lastDiscard_);
    seats_[static_cast<std::size_t>(discarder_)].discards.pop_back();
    EndHand(seat, discarder_, now);
    return;
  }
  for (int k = 1; k < 4; ++k) {
    const int seat = (discarder_ + k) % 4;
    const int code = claims_[static_cast<std::size_t>(seat)].code;
    if (code != kPung && code != kKongWithDiscard) continue;
    SeatState& s = seats_[static_cast<std::size_t>(seat)];
    seats_[static_cast<std::size_t>(discarder_)].discards.pop_back();
    Remove(s.hand, lastDiscard_, code == kPung ? 2 : 3);
    s.melds.push_back({code, lastDiscard_});
    claimed_ = true;
    const int v = lastDiscard_ | kMeldFlag;
    Broadcast(Make(7, Bit(seat), {code, v, v, v}));
    if (code == kKongWithDiscard) {
      ++kongs_;
      kongEvents_.push_back({seat, rules::MeldKind::KongWithDiscard, static_cast<rules::Tile>(lastDiscard_)});
      afterKong_ = 1;
      DrawFor(seat, true, now);
    } else {
      PromptTurn(seat, SelfOptions(s.hand, s.melds, wild_) & ~0x80, now);
    }
    return;
  }
  DrawFor((discarder_ + 1) % 4, false, now);
}

void Table::SelfKong(int seat, int code, Tile tile, std::int64_t now) {
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  const int v = tile | kMeldFlag;
  if (code == kConcealedKong) {
    Remove(s.hand, tile, 4);
    s.melds.push_back({kConcealedKong, tile});
    Broadcast(Make(7, Bit(seat), {kConcealedKong, v, v, v}));
  } else {
    Remove(s.hand, tile, 1);
    for (Meld& m : s.melds) {
      if (m.kind == kPung && m.tile == tile) {
        m.kind = kAddedKong;
        break;
      }
    }
    Broadcast(Make(7, Bit(seat), {kAddedKong, 0, 0, v}));
  }
  ++kongs_;
  kongEvents_.push_back({seat, KindOfMeld(code), static_cast<rules::Tile>(tile)});
  claimed_ = true;
  afterKong_ = code == kConcealedKong ? kConcealedKong : 1;
  DrawFor(seat, true, now);
}

void Table::EndHand(int winner, int discarder, std::int64_t now) {
  rules::HandEvents ev;
  ev.dealer = dealer_;
  ev.winner = winner;
  ev.selfDrawn = winner >= 0 && discarder < 0;
  ev.payer = discarder;
  ev.kongs = kongEvents_;
  ev.wildTile = static_cast<rules::Tile>(wild_);
  ev.challenge = challenge_;
  ev.dealerKick = dealerKick_;
  ev.drawKongRule = drawKongRule_;
  if (winner >= 0) {
    const SeatState& w = seats_[static_cast<std::size_t>(winner)];
    rules::WinContext ctx;
    for (Tile t : w.hand) ctx.hand.concealed.push_back(static_cast<rules::Tile>(t));
    for (const Meld& m : w.melds)
      ctx.hand.melds.push_back({KindOfMeld(m.kind), static_cast<rules::Tile>(m.tile), -1});
    ctx.winningTile = static_cast<rules::Tile>(ev.selfDrawn ? lastDrawn_ : lastDiscard_);
    ctx.wild = static_cast<rules::Tile>(wild_);
    ctx.selfDrawn = ev.selfDrawn;
    ctx.isDealer = winner == dealer_;
    ctx.firstTurn = !claimed_ && w.discards.empty();
    ctx.afterKong = ev.selfDrawn && afterKong_ != 0;
    ctx.afterConcealedKong = ev.selfDrawn && afterKong_ == kConcealedKong;
    ctx.lastTile = wall_->Left() <= std::max(0, o_.wallReserve);
    ev.patterns = rules::EvaluateWin(ctx);
  }
  rules::TableStakes stakes;
  stakes.baseStake = static_cast<int>(o_.baseStake);
  for (std::size_t s = 0; s < 4; ++s) stakes.coins[s] = seats_[s].coins;
  const rules::Settlement st = rules::Settle(ev, stakes);

  HandRecord rec;
  rec.number = handNumber_;
  rec.dealer = dealer_;
  rec.winner = winner;
  rec.discarder = discarder;
  rec.change = st.change;
  for (std::size_t s = 0; s < 4; ++s) {
    // The client keeps coins at 0 at the least; so does the table.
    seats_[s].coins = std::max<std::int64_t>(0, seats_[s].coins + st.change[s]);
    rec.coins[s] = seats_[s].coins;
  }
  history_.push_back(rec);

  for (int seat = 0; seat < 4; ++seat) {
    const rules::HandResultFields& r = st.handResult[static_cast<std::size_t>(seat)];
    net::CommandFrame f = Make(9, Bit(seat), {0, r.kind, 0, 0});
    PutLe64(f, 16, r.amount);
    f[25] = r.capReached;
    f[26] = r.percent;
    PutBytes(f, 27, 20, Gbk(r.note));
    Broadcast(f);
  }
  for (int seat = 0; seat < 4; ++seat) {
    const std::vector<Tile>& h = seats_[static_cast<std::size_t>(seat)].hand;
    for (std::size_t i = 0; i < h.size(); i += 4) {
      std::array<int, 4> v{};
      for (std::size_t j = 0; j < 4 && i + j < h.size(); ++j) v[j] = h[i + j];
      const net::CommandFrame f = Make(15, Bit(seat), v);
      for (int to = 0; to < 4; ++to) {
        if (to != seat) Send(to, f);
      }
      SendToWatchers(f);
    }
  }
  for (int seat = 0; seat < 4; ++seat) {
    const rules::ScoreDetailFields& d = st.scoreDetail[static_cast<std::size_t>(seat)];
    net::CommandFrame f = Make(17, Bit(seat), {d.Value0(), d.Value1(), 0, d.currency});
    const std::array<std::uint8_t, 51> payload = d.Payload();
    std::copy(payload.begin(), payload.end(), f.begin() + 16);
    Broadcast(f);
  }
  BeginReady(now);
}

void Table::BeginReady(std::int64_t now) {
  phase_ = Phase::kReady;
  deadline_ = now + o_.readyWaitMs;
  bool waiting = false;
  for (int seat = 0; seat < 4; ++seat) {
    if (PlayedByRobot(seat)) {
      OnReady(seat, now);
      if (phase_ != Phase::kReady) return;
    } else {
      waiting = true;
    }
  }
  if (!waiting) deadline_ = now + o_.robotMs;
}

void Table::OnReady(int seat, std::int64_t now) {
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  if (phase_ != Phase::kReady || s.ready) return;
  s.ready = true;
  net::CommandFrame f = Make(23, Bit(seat), {0, 0, 0, 1});
  PutBytes(f, 16, 16, s.account);
  Broadcast(f);
  for (int k = 0; k < 4; ++k) {
    if (!PlayedByRobot(k) && !seats_[static_cast<std::size_t>(k)].ready) return;
  }
  bool anyHuman = false;
  for (int k = 0; k < 4; ++k) anyHuman = anyHuman || !PlayedByRobot(k);
  if (anyHuman) NextHandOrOver(now);
}

void Table::NextHandOrOver(std::int64_t now) {
  deadline_.reset();
  if (handNumber_ >= o_.hands) {
    GameOver();
    return;
  }
  const HandRecord& last = history_.back();
  if (last.winner != dealer_) dealer_ = (dealer_ + 1) % 4;
  GrantRelief();
  StartHand(now);
}

void Table::GrantRelief() {
  if (o_.reliefBelow <= 0 || o_.reliefAmount <= 0) return;
  for (int seat = 0; seat < 4; ++seat) {
    SeatState& s = seats_[static_cast<std::size_t>(seat)];
    if (s.coins >= o_.reliefBelow) continue;
    s.coins += o_.reliefAmount;
    // The player's own coins move by command 91, the others see them move by 92 with the account name.
    for (int to = 0; to < 4; ++to) {
      net::CommandFrame f = Make(to == seat ? 91 : 92, Bit(seat));
      f[16] = 0;
      PutLe64(f, 17, o_.reliefAmount);
      if (to != seat) PutBytes(f, 25, 16, s.account);
      Send(to, f);
    }
  }
}

void Table::GameOver() {
  phase_ = Phase::kOver;
  deadline_.reset();
  net::CommandFrame f = Make(22, 0);
  PutBytes(f, 16, 200, Gbk("本桌牌局结束，谢谢光临！"));
  Broadcast(f);
  for (int seat = 0; seat < 4; ++seat) {
    if (seats_[static_cast<std::size_t>(seat)].human && seats_[static_cast<std::size_t>(seat)].connected)
      out_.push_back({seat, {}, true});
  }
  for (int w : watchers_) out_.push_back({w, {}, true});
}

// ---- Frames in ----

void Table::Receive(int seat, const net::CommandFrame& frame, std::int64_t now) {
  if (seat < 0 || seat >= 4 || phase_ == Phase::kOver) return;
  const net::CommandRecord r = net::DecodeHeader(frame);
  // A player back in the middle of a hand may still send what it decided before the link went: the robot
  // plays that hand.
  const bool moves = r.command == 2 || r.command == 7 || r.command == 26 || r.command == 27;
  if (moves && seats_[static_cast<std::size_t>(seat)].rejoining) return;
  switch (r.command) {
    case 2:
    case 7:
      if (phase_ == Phase::kTurn && seat == turn_) {
        OnTurnFrame(seat, frame, now);
      } else if (phase_ == Phase::kClaims && r.command == 7) {
        OnClaimFrame(seat, frame, now);
      } else if (!(r.command == 7 && r.value[0] == kPass)) {
        Refuse();  // a late pass is harmless; anything else out of turn is not a move
      }
      break;
    case 16:
      if (r.value[3] != 1) break;
      if (phase_ == Phase::kReady && !seats_[static_cast<std::size_t>(seat)].ready)
        ++readies_[static_cast<std::size_t>(seat)];
      OnReady(seat, now);
      break;
    case 26:
      OnChallengeFrame(seat, frame, now);
      break;
    case 27:
      OnKongVoteFrame(seat, frame, now);
      break;
    case 19: {
      // Chat goes to the whole table, or to the whispered seat and back to the speaker.
      net::CommandFrame f = frame;
      f[6] = static_cast<std::uint8_t>(Bit(seat));
      const int target = r.value[1];
      if (target == 1 || target == 2 || target == 4 || target == 8) {
        for (int to = 0; to < 4; ++to) {
          if (to == seat || Bit(to) == target) Send(to, f);
        }
      } else {
        Broadcast(f);
      }
      break;
    }
    default:
      break;  // keep-alive and the rest
  }
  Advance(now);
}

void Table::OnTurnFrame(int seat, const net::CommandFrame& frame, std::int64_t now) {
  const net::CommandRecord r = net::DecodeHeader(frame);
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  const bool mustDiscard = s.hand.size() % 3 == 2;
  if (r.command == 2) {
    const Tile tile = r.value[3];
    if (!mustDiscard || !Holds(s.hand, tile)) return Refuse();
    Discard(seat, tile, r.value[1], now);
    return;
  }
  switch (r.value[0]) {
    case kPass:
      return;
    case kWin:
      if (!mustDiscard || !IsWinningHand(s.hand, wild_)) return Refuse();
      Broadcast(Make(7, Bit(seat), {kWin, 0, 0, 0}));
      EndHand(seat, -1, now);
      return;
    case kConcealedKong:
      if (!mustDiscard || !ConcealedKongTile(s.hand, r.value[1])) return Refuse();
      SelfKong(seat, kConcealedKong, r.value[1], now);
      return;
    case kAddedKong:
      if (!mustDiscard || !AddedKongTile(s.hand, s.melds, r.value[3])) return Refuse();
      SelfKong(seat, kAddedKong, r.value[3], now);
      return;
    default:
      Refuse();
  }
}

void Table::OnClaimFrame(int seat, const net::CommandFrame& frame, std::int64_t now) {
  const net::CommandRecord r = net::DecodeHeader(frame);
  ClaimAnswer& a = claims_[static_cast<std::size_t>(seat)];
  const int code = r.value[0];
  if (a.options == 0 || a.answered) {
    if (code != kPass) Refuse();
    return;
  }
  const bool allowed = code == kPass || (code == kPung && (a.options & 0x08)) ||
                       (code == kKongWithDiscard && (a.options & 0x10)) ||
                       (code == kWin && (a.options & 0x80));
  if (!allowed) Refuse();
  a.answered = true;
  a.code = allowed ? code : kPass;
  for (const ClaimAnswer& c : claims_) {
    if (c.options != 0 && !c.answered && !PlayedByRobot(static_cast<int>(&c - claims_.data()))) return;
  }
  AnswerForClaimants();
  ResolveClaims(now);
}

void Table::Refuse() {
  ++refused_;
}

// ---- Robots, silence and time ----

bool Table::PlayedByRobot(int seat) const {
  const SeatState& s = seats_[static_cast<std::size_t>(seat)];
  return !s.human || !s.connected || s.rejoining;
}

std::int64_t Table::DecisionDeadline(int seat, std::int64_t now) const {
  return PlayedByRobot(seat) ? now + o_.robotMs : now + o_.turnSeconds * 1000LL + o_.graceMs;
}

void Table::PlayForTurnSeat(std::int64_t now) {
  const int seat = turn_;
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  if (s.hand.size() % 3 != 2) return;
  if (PlayedByRobot(seat)) {
    const int options = SelfOptions(s.hand, s.melds, wild_);
    if (options & 0x80) {
      Broadcast(Make(7, Bit(seat), {kWin, 0, 0, 0}));
      EndHand(seat, -1, now);
      return;
    }
    if (const auto t = ConcealedKongTile(s.hand)) return SelfKong(seat, kConcealedKong, *t, now);
    if (const auto t = AddedKongTile(s.hand, s.melds)) return SelfKong(seat, kAddedKong, *t, now);
    Discard(seat, RobotDiscard(s.hand, wild_), 0, now);
    return;
  }
  // A silent player throws the newest tile, as the client itself would.
  Discard(seat, s.hand.back(), 0, now);
}

void Table::Advance(std::int64_t now) {
  while (deadline_ && *deadline_ <= now && phase_ != Phase::kOver) {
    deadline_.reset();
    switch (phase_) {
      case Phase::kSeating:
        StartGame(now);
        break;
      case Phase::kTurn:
        PlayForTurnSeat(now);
        break;
      case Phase::kClaims:
        AnswerForClaimants();
        ResolveClaims(now);
        break;
      case Phase::kReady:
        NextHandOrOver(now);
        break;
      case Phase::kChallenges:
        CloseChallenges(now);
        break;
      case Phase::kDealerAnswer:
        CloseDealerAnswer(now);
        break;
      case Phase::kKongVote:
        CloseKongVote(now);
        break;
      case Phase::kOver:
        break;
    }
  }
}

std::optional<std::int64_t> Table::NextDeadline() const {
  return deadline_;
}

// ---- Links ----

void Table::Drop(int seat, std::int64_t now) {
  if (seat >= kFirstWatcher) {
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), seat), watchers_.end());
    return;
  }
  if (seat < 0 || seat >= 4) return;
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  if (phase_ == Phase::kSeating) {
    s = SeatState{};
    bool anyone = false;
    for (const SeatState& o : seats_) anyone = anyone || o.taken;
    if (!anyone) deadline_.reset();
    return;
  }
  if (!s.connected) return;
  s.connected = false;
  // From now on a robot plays the seat; a decision it owes is made after the robot's thinking time.
  if (phase_ == Phase::kTurn && turn_ == seat) deadline_ = now + o_.robotMs;
  if (phase_ == Phase::kClaims && claims_[static_cast<std::size_t>(seat)].options != 0 &&
      !claims_[static_cast<std::size_t>(seat)].answered) {
    bool humanWaits = false;
    for (int k = 0; k < 4; ++k) {
      const ClaimAnswer& c = claims_[static_cast<std::size_t>(k)];
      humanWaits = humanWaits || (c.options != 0 && !c.answered && !PlayedByRobot(k));
    }
    if (!humanWaits) deadline_ = now + o_.robotMs;
  }
  if (phase_ == Phase::kReady) {
    const std::int64_t keep = deadline_.value_or(now);
    OnReady(seat, now);
    if (phase_ == Phase::kReady) deadline_ = keep;
  }
}

int Table::Resume(std::uint32_t ticket, std::int64_t now) {
  (void)now;
  for (int seat = 0; seat < 4; ++seat) {
    SeatState& s = seats_[static_cast<std::size_t>(seat)];
    if (!s.human || s.connected || s.ticket != ticket || phase_ == Phase::kOver) continue;
    s.connected = true;
    s.rejoining = phase_ != Phase::kReady;
    net::CommandFrame ok = Make(29, Bit(seat), {0, 0, 0, 1});
    out_.push_back({seat, ok, false});
    for (const net::CommandFrame& f : s.missed) out_.push_back({seat, f, false});
    s.missed.clear();
    return seat;
  }
  return -1;
}

int Table::Watch(std::int64_t now) {
  (void)now;
  if (phase_ == Phase::kSeating || phase_ == Phase::kOver || !wall_) return -1;
  const int id = nextWatcher_++;
  watchers_.push_back(id);
  const auto send = [&](const net::CommandFrame& f) { out_.push_back({id, f, false}); };
  send(Make(18, 0, {0, std::clamp(o_.turnSeconds / 2, 1, 15), 0, 1}));
  send(Make(41, Bit(dealer_), {dice_[0] + dice_[1], dice_[2] + dice_[3], wild_, indicator_}));
  for (int s = 0; s < 4; ++s) send(ProfileFrame(s, Bit(s)));
  for (int seat = 0; seat < 4; ++seat) {
    const SeatState& s = seats_[static_cast<std::size_t>(seat)];
    net::CommandFrame f = Make(40, Bit(seat), {0, wall_->FrontTaken(), 0, wall_->BackTaken()});
    f[7] = static_cast<std::uint8_t>(std::min<std::size_t>(s.discards.size(), 255));
    // 24 (kind, tile) pairs: the meld tiles (a kong's four), then the concealed tiles.
    std::size_t pair = 0;
    const auto add = [&](int kind, Tile t) {
      if (pair >= 24) return;
      f[16 + 2 * pair] = static_cast<std::uint8_t>(kind);
      f[17 + 2 * pair] = static_cast<std::uint8_t>(t);
      ++pair;
    };
    for (const Meld& m : s.melds) {
      for (int i = 0; i < (m.kind == kPung ? 3 : 4); ++i) add(0x20, m.tile);
    }
    for (Tile t : s.hand) add(0x10, t);
    send(f);
  }
  return id;
}

}  // namespace qimbo::game
