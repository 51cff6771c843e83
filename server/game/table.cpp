#include "server/game/table.h"

#include <algorithm>

#include "server/game/snapshot.h"
#include "server/rules/game.h"
#include "server/rules/patterns.h"
#include "text/gbk.h"

namespace qimbo::game {

namespace {

constexpr int kMeldFlag = 0x2000;
constexpr int kChow = 4, kConcealedKong = 32, kAddedKong = 64, kWin = 128, kPass = 1;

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

// Numbers the seat's frame and keeps it for a player who comes back: the frames of the running hand and of
// the one before (a player away between two hands may still lack the end of the last one).
void Number(auto& s, net::CommandFrame& f) {
  s.lastNumber = s.lastNumber == 0xFFFF ? 1 : static_cast<std::uint16_t>(s.lastNumber + 1);
  f[net::kEchoOffset] = static_cast<std::uint8_t>(s.lastNumber & 0xFF);
  f[net::kEchoOffset + 1] = static_cast<std::uint8_t>(s.lastNumber >> 8);
  if (f[3] == 4) {
    const auto lastDeal = std::find_if(s.recent.rbegin(), s.recent.rend(),
                                       [](const net::CommandFrame& r) { return r[3] == 4; });
    if (lastDeal != s.recent.rend()) s.recent.erase(s.recent.begin(), std::prev(lastDeal.base()));
  }
  s.recent.push_back(f);
  if (s.recent.size() > Table::kRecentFrames) s.recent.pop_front();
}

std::uint16_t NumberOf(const net::CommandFrame& f) {
  return static_cast<std::uint16_t>(f[net::kEchoOffset] | (f[net::kEchoOffset + 1] << 8));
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

}  // namespace

Table::Table(int id, TableOptions options) : id_(id), o_(options), rng_(options.seed * 7919 + id) {
  for (int seat = 0; seat < 4; ++seat)
    robots_.emplace_back(rules::RobotLevel::Wild, o_.seed * 31 + static_cast<std::uint64_t>(id * 4 + seat));
}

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

void Table::Send(int seat, const net::CommandFrame& frame) {
  if (seat >= kFirstWatcher) {
    out_.push_back({seat, frame, false});
    return;
  }
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  if (!s.human) return;
  net::CommandFrame f = frame;
  Number(s, f);
  if (s.rejoining && f[3] == 4) s.rejoining = false;  // a new deal: the player plays again
  if (!s.connected) {
    if (KeptForAbsent(f)) s.missed.push_back(f);
    if (s.missed.size() > kMissedFrames) s.missed.pop_front();
  } else if (!s.rejoining || KeptForAbsent(f)) {
    out_.push_back({seat, f, false});
    s.intakeUntil = std::max(s.intakeUntil, now_) + kClientFrameMs + ClientPauseMs(f);
  }
}

// Where a player's client pauses over a frame (the whole client waits): 0.4 s before a draw lays the discard
// before it into its pen, a second for the opening look at the backs of the dealt hand, a second for the
// seating animation.
int Table::ClientPauseMs(const net::CommandFrame& f) {
  switch (f[3]) {
    case 5:
      return 400;
    case 4:
      return 1000;
    case 16:
      return f[15] == 2 ? 1000 : 0;
    default:
      return 0;
  }
}

// When the player at `seat` will have taken every frame sent so far.
std::int64_t Table::SeenBy(int seat, std::int64_t now) const {
  return std::max(now, seats_[static_cast<std::size_t>(seat & 3)].intakeUntil);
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
  PutBytes(f, 48, 16, s.human ? "m2" : std::string("m").append(std::to_string(about + 3)));
  f[64] = static_cast<std::uint8_t>(about % 2 == 0 ? 1 : 0);
  PutBytes(f, 72, 8, Gbk("本地"));
  PutLe64(f, 80, 1000);
  PutLe64(f, 96, s.coins);
  PutBytes(f, 112, 16, LevelName(about));
  PutBytes(f, 168, 16, s.account);
  PutBytes(f, 184, 24, Gbk(s.human ? "玩家" : "电脑"));
  PutLe64(f, 226, UserNumber(id_, about));
  return f;
}

// The level a seat's profile shows, in code page 936; the results of every hand carry it again.
std::string Table::LevelName(int seat) const {
  return Gbk(seats_[static_cast<std::size_t>(seat & 3)].human ? "雀士" : "雀圣");
}

// ---- Seating ----

int Table::Sit(const std::string& account, std::int64_t now, std::uint32_t ticket, const std::string& key) {
  now_ = std::max(now_, now);
  const int seat = FreeSeat();
  if (seat < 0) return -1;
  TableInput in;
  in.kind = TableInput::Kind::kSit;
  in.now = now;
  in.account = account;
  in.ticket = ticket;
  in.key = key.substr(0, kKeyBytes);
  Record(in);
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  s = SeatState{};
  s.taken = s.human = s.connected = true;
  s.account = account.substr(0, 16);
  s.nickname = s.account;
  s.coins = o_.startCoins;
  s.key = in.key;
  s.ticket = ticket != 0
                 ? ticket
                 : (static_cast<std::uint32_t>(id_ & 0x7F) << 24) | (static_cast<std::uint32_t>(seat) << 20) |
                       static_cast<std::uint32_t>(rng_() & 0xFFFFF);
  if (s.ticket == 0) s.ticket = 1;  // a client that never got a ticket asks with 0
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
  dealer_ = o_.firstDealer & 3;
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
  for (SeatState& s : seats_) s.ready = false;
  rules::Rng rng(o_.seed * 1000003ULL + static_cast<std::uint64_t>(id_) * 1009ULL +
                 static_cast<std::uint64_t>(handNumber_));
  const rules::HandSetup setup = rules::MakeHandSetup(dealer_, rng);
  engine_.emplace(setup);
  eventsSent_ = 0;
  reserveDrawn_ = false;
  wild_ = engine_->WildTile();
  indicator_ = engine_->IndicatorTile();
  const auto& d = setup.dice;
  dice_ = {d.hand[0], d.hand[1], d.hand[2], d.hand[3], d.wild[0], d.wild[1]};
  Broadcast(Make(4, Bit(dealer_), {dice_[0], dice_[1], dice_[2], dice_[3]}));
  // The third throw counts back from the wall's back end to the tile turned up; the tile after it in its
  // cycle is the wild tile of the hand.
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

std::int64_t Table::VoteDeadline(std::int64_t now, unsigned asked) const {
  bool human = false;
  std::int64_t seen = now;
  for (int s = 0; s < 4; ++s) {
    if ((asked & (1u << s)) == 0 || PlayedByRobot(s)) continue;
    human = true;
    seen = std::max(seen, SeenBy(s, now));
  }
  // A player's client answers an unanswered vote itself after eight seconds; the table waits a little longer,
  // counted from when the vote reaches the player.
  return human ? seen + std::max<std::int64_t>(o_.turnSeconds * 1000LL + o_.graceMs, 10000)
               : now + o_.robotMs;
}

void Table::OpenChallenges(std::int64_t now) {
  phase_ = Phase::kChallenges;
  answered_ = {};
  answered_[static_cast<std::size_t>(dealer_)] = true;
  for (int seat = 0; seat < 4; ++seat) {
    if (seat == dealer_) continue;
    Send(seat, Make(26, Bit(seat), {0, 1, 0, 0}));
  }
  // The dealer is not asked: a player dealing among robots has nothing to answer here.
  deadline_ = VoteDeadline(now, 0xfu & ~(1u << dealer_));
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
  deadline_ = VoteDeadline(now, 1u << dealer_);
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
  engine_->SetChallenges(challenge_, dealerKick_);
  engine_->SetDrawKongRule(drawKongRule_);
  Flush(now);
}

// The hand engine's events since the last call become frames; then the table asks for the next decision.
void Table::Flush(std::int64_t now) {
  const std::vector<rules::HandEvent>& events = engine_->Events();
  for (; eventsSent_ < events.size(); ++eventsSent_) Show(events[eventsSent_]);
  if (engine_->Over()) return EndHand(now);
  const rules::Pending& next = engine_->Next();
  if (next.kind == rules::Pending::Turn) {
    // A short wall: the hand is drawn once the reserve is reached, before the seat that drew plays.
    const rules::SeatHand& h = engine_->Hand(next.seat);
    if (o_.wallReserve > 0 && engine_->GetWall().Remaining() <= o_.wallReserve &&
        h.lastDrawn != rules::kNoTile) {
      reserveDrawn_ = true;
      return EndHand(now);
    }
    PromptTurn(next.seat, now);
  } else if (next.kind == rules::Pending::Claims) {
    OpenClaims(now);
  }
}

void Table::Show(const rules::HandEvent& e) {
  const int bit = Bit(e.seat);
  switch (e.kind) {
    case rules::HandEvent::Deal: {
      // Every seat is dealt four tiles a frame; each player's frame carries its own four.
      net::CommandFrame f = Make(1, 0, {0, 4, 0, 0});
      for (std::size_t i = 0; i < 4; ++i) f[17 + 2 * i] = e.tiles[i];
      Send(e.seat, f);
      if (e.seat == dealer_) SendToWatchers(Make(1, 0, {0, 4, 0, 0}));
      break;
    }
    case rules::HandEvent::Draw:
      for (int to = 0; to < 4; ++to) Send(to, Make(5, bit, {0, 0, 0, to == e.seat ? e.tile : 0}));
      SendToWatchers(Make(5, bit));
      break;
    case rules::HandEvent::Discard:
      Broadcast(Make(2, bit, {e.chan ? 3 : 0, e.discardKind, 0, e.tile}));
      break;
    case rules::HandEvent::Claim: {
      const auto meld = [](rules::Tile t) { return t == rules::kNoTile ? 0 : t | kMeldFlag; };
      Broadcast(Make(7, bit, {e.code, meld(e.claimTiles[0]), meld(e.claimTiles[1]), meld(e.claimTiles[2])}));
      break;
    }
    case rules::HandEvent::Win: {
      // The winner's call (its words follow the pattern bytes), then the win itself.
      const rules::PatternBytes& b = engine_->Result().patterns.bytes;
      net::CommandFrame call = Make(7, bit, {2, 0, 0, 0});
      call[16] = b.a;
      call[17] = b.b;
      call[18] = b.cb;
      call[19] = b.d;
      Broadcast(call);
      Broadcast(Make(7, bit, {kWin, 0, 0, 0}));
      break;
    }
    case rules::HandEvent::DrawnHand:
      break;
  }
}

void Table::PromptTurn(int seat, std::int64_t now) {
  phase_ = Phase::kTurn;
  turn_ = seat;
  const rules::SelfOptions& self = engine_->Next().self;
  const std::uint8_t turnSeconds = static_cast<std::uint8_t>(std::clamp(o_.turnSeconds, 2, 255));
  for (int to = 0; to < 4; ++to) {
    net::CommandFrame f = Make(6, Bit(seat));
    if (to == seat) {
      f = Make(6, Bit(seat), {self.TurnFlags(), 0, self.stage ? 1 : 0, self.blastTiles.empty() ? 0 : 1});
      const std::array<std::uint8_t, 15> blast = self.BlastBytes();
      if (!self.blastTiles.empty()) std::copy(blast.begin(), blast.end(), f.begin() + 16);
    }
    f[100] = turnSeconds;
    Send(to, f);
  }
  net::CommandFrame w = Make(6, Bit(seat));
  w[100] = turnSeconds;
  SendToWatchers(w);
  deadline_ = DecisionDeadline(seat, now);
}

void Table::OpenClaims(std::int64_t now) {
  phase_ = Phase::kClaims;
  const rules::Pending& next = engine_->Next();
  bool humanWaits = false;
  std::int64_t seen = now;
  for (int seat = 0; seat < 4; ++seat) {
    const auto& options = next.claimants[static_cast<std::size_t>(seat)];
    if (!options) continue;
    net::CommandFrame f = Make(6, Bit(seat), {options->TurnFlags(), 0, 0, 0});
    f[100] = static_cast<std::uint8_t>(std::clamp(o_.turnSeconds, 2, 255));
    Send(seat, f);
    if (PlayedByRobot(seat)) continue;
    humanWaits = true;
    seen = std::max(seen, SeenBy(seat, now));
  }
  claimAnswered_ = {};
  deadline_ = humanWaits ? seen + o_.turnSeconds * 1000LL + o_.graceMs : now + o_.robotMs;
}

// Robots, and players who let the time run out, answer the open claim window: a silent player passes.
void Table::AnswerForClaimants() {
  for (int seat = 0; seat < 4 && engine_->Next().kind == rules::Pending::Claims; ++seat) {
    if (!engine_->Next().claimants[static_cast<std::size_t>(seat)] || Answered(seat)) continue;
    claimAnswered_[static_cast<std::size_t>(seat)] = true;
    rules::ClaimAction a;
    if (PlayedByRobot(seat)) a = robots_[static_cast<std::size_t>(seat)].DecideClaim(*engine_, seat);
    if (!engine_->Answer(seat, a)) engine_->Answer(seat, rules::ClaimAction{});
  }
}

// The events of a hand the short wall ended: nobody wins, kongs and declarations as they stand.
rules::HandEvents Table::ReserveDrawnEvents() const {
  rules::HandEvents ev;
  ev.dealer = dealer_;
  ev.challenge = challenge_;
  ev.dealerKick = dealerKick_;
  ev.drawKongRule = drawKongRule_;
  ev.wildTile = static_cast<rules::Tile>(wild_);
  for (int seat = 0; seat < 4; ++seat) {
    const rules::SeatHand& h = engine_->Hand(seat);
    ev.stageCount[static_cast<std::size_t>(seat)] = h.stageCount;
    ev.blast[static_cast<std::size_t>(seat)] = h.blast;
    for (const rules::Meld& m : h.melds) {
      if (rules::IsKong(m.kind)) ev.kongs.push_back({seat, m.kind, m.tile});
    }
  }
  return ev;
}

void Table::EndHand(std::int64_t now) {
  const rules::HandEvents ev = reserveDrawn_ ? ReserveDrawnEvents() : engine_->Result();
  const int winner = ev.winner;
  const int discarder = ev.winner >= 0 && !ev.selfDrawn ? ev.payer : -1;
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
  // Each seat's concealed tiles, as many as the players' tables hold for it: the winning discard is not
  // among them, the tables lay it beside the winner's hand themselves. A table takes each frame's values last
  // first, so the tiles go in from value 3 down: the hand arrives in its own order and a winner's drawn tile,
  // the newest, arrives last, where the tables look for it.
  for (int seat = 0; seat < 4; ++seat) {
    const std::vector<rules::Tile> h = engine_->RevealedTiles(seat);
    for (std::size_t i = 0; i < h.size(); i += 4) {
      std::array<int, 4> v{};
      for (std::size_t j = 0; j < 4 && i + j < h.size(); ++j) v[3 - j] = h[i + j];
      const net::CommandFrame f = Make(15, Bit(seat), v);
      for (int to = 0; to < 4; ++to) {
        if (to != seat) Send(to, f);
      }
      SendToWatchers(f);
    }
  }
  for (int seat = 0; seat < 4; ++seat) {
    rules::ScoreDetailFields d = st.scoreDetail[static_cast<std::size_t>(seat)];
    const std::string level = LevelName(seat);
    std::copy_n(level.begin(), std::min(level.size(), d.levelName.size()), d.levelName.begin());
    net::CommandFrame f = Make(17, Bit(seat), {d.Value0(), d.Value1(), 0, d.currency});
    const std::array<std::uint8_t, 51> payload = d.Payload();
    std::copy(payload.begin(), payload.end(), f.begin() + 16);
    Broadcast(f);
  }
  // A player's client shows the sheet once it has taken the last of these frames.
  std::int64_t sheet = now;
  for (int seat = 0; seat < 4; ++seat) {
    if (!PlayedByRobot(seat)) sheet = std::max(sheet, SeenBy(seat, now));
  }
  BeginReady(now, sheet + o_.robotReadyMs);
}

void Table::BeginReady(std::int64_t now, std::int64_t robotsReady) {
  phase_ = Phase::kReady;
  readyWaitUntil_ = now + o_.readyWaitMs;
  bool waiting = false;
  for (int seat = 0; seat < 4; ++seat) waiting = waiting || !PlayedByRobot(seat);
  if (!waiting) {
    // A table of robots alone goes on after a robot's moment.
    robotsReadyAt_.reset();
    for (int seat = 0; seat < 4; ++seat) MarkReady(seat);
    deadline_ = now + o_.robotMs;
    return;
  }
  // Robots get ready like people: the players look at the open hands and the sheet first (a player's
  // client clears the table as soon as the three others are ready).
  robotsReadyAt_ = robotsReady;
  deadline_ = std::min(robotsReady, readyWaitUntil_);
}

bool Table::MarkReady(int seat) {
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  if (phase_ != Phase::kReady || s.ready) return false;
  s.ready = true;
  net::CommandFrame f = Make(23, Bit(seat), {0, 0, 0, 1});
  PutBytes(f, 16, 16, s.account);
  Broadcast(f);
  return true;
}

void Table::OnReady(int seat, std::int64_t now) {
  if (MarkReady(seat)) AfterReady(now);
}

// The robots' time to get ready has come.
void Table::RobotsGetReady(std::int64_t now) {
  robotsReadyAt_.reset();
  for (int seat = 0; seat < 4; ++seat) {
    if (PlayedByRobot(seat)) MarkReady(seat);
  }
  if (phase_ == Phase::kReady) deadline_ = readyWaitUntil_;
  AfterReady(now);
}

// Once every player at the table is ready the robots do not keep them waiting, and the next hand starts.
void Table::AfterReady(std::int64_t now) {
  if (phase_ != Phase::kReady) return;
  bool anyHuman = false;
  for (int k = 0; k < 4; ++k) {
    if (PlayedByRobot(k)) continue;
    anyHuman = true;
    if (!seats_[static_cast<std::size_t>(k)].ready) return;
  }
  if (!anyHuman) {
    // Robots alone (the last player went away): nobody looks at the open hands any more, so they get ready,
    // and the next hand follows after a robot's moment.
    if (robotsReadyAt_) return RobotsGetReady(now);
    deadline_ = std::min(deadline_.value_or(now + o_.robotMs), now + o_.robotMs);
    return;
  }
  robotsReadyAt_.reset();
  for (int k = 0; k < 4; ++k) MarkReady(k);
  NextHandOrOver(now);
}

void Table::NextHandOrOver(std::int64_t now) {
  deadline_.reset();
  if (handNumber_ >= o_.hands) {
    GameOver();
    return;
  }
  dealer_ = rules::NextDealer(dealer_, history_.back().winner);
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
  now_ = std::max(now_, now);
  if (seat < 0 || seat >= 4 || phase_ == Phase::kOver) return;
  const net::CommandRecord r = net::DecodeHeader(frame);
  TableInput in;
  in.kind = TableInput::Kind::kReceive;
  in.now = now;
  in.seat = seat;
  in.frame = frame;
  // Only a frame that changes the table goes to the state file: a keep-alive, an unknown command, a move
  // out of turn, a refused move or an answer nobody waits for would only make the file (and a restart)
  // longer. Such frames move nothing but the table's clock.
  const auto stays = [&] { Advance(now); };
  const SeatState& from = seats_[static_cast<std::size_t>(seat)];
  // A player back in the middle of a hand may still send what it decided before the link went: the robot
  // plays that hand.
  const bool moves = r.command == 2 || r.command == 7 || r.command == 26 || r.command == 27;
  if (moves && from.rejoining) return stays();
  switch (r.command) {
    case 2:
    case 7:
      if (phase_ == Phase::kTurn && seat == turn_) {
        // A refused move leaves the hand as it was, and so does the pass a client sends before its discard.
        // The input is written once the move is made; its frames leave only after the state file has it.
        const int refusedBefore = refused_;
        OnTurnFrame(seat, frame, now);
        if (refused_ != refusedBefore || (r.command == 7 && r.value[0] == kPass)) return stays();
        Record(in);
      } else if (phase_ == Phase::kClaims && r.command == 7) {
        if (!engine_->Next().claimants[static_cast<std::size_t>(seat)]) {
          if (r.value[0] != kPass) Refuse();  // a late answer to a window already closed
          return stays();
        }
        Record(in);
        OnClaimFrame(seat, frame, now);
      } else {
        if (!(r.command == 7 && r.value[0] == kPass)) {
          ++refusedOutOfTurn_;
          Refuse();  // a late pass is harmless; anything else out of turn is not a move
        }
        return stays();
      }
      break;
    case 16:
      if (r.value[3] != 1 || phase_ != Phase::kReady || from.ready) return stays();
      Record(in);
      ++readies_[static_cast<std::size_t>(seat)];
      OnReady(seat, now);
      break;
    case 26:
      if (phase_ != Phase::kChallenges && phase_ != Phase::kDealerAnswer) return stays();
      Record(in);
      OnChallengeFrame(seat, frame, now);
      break;
    case 27:
      if (phase_ != Phase::kKongVote || answered_[static_cast<std::size_t>(seat)]) return stays();
      Record(in);
      OnKongVoteFrame(seat, frame, now);
      break;
    case 19: {
      // Every seat's frames are numbered: a line passed on changes what a returning player is sent again.
      Record(in);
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
      return stays();  // the rest
  }
  Run(now);
}

void Table::OnTurnFrame(int seat, const net::CommandFrame& frame, std::int64_t now) {
  const net::CommandRecord r = net::DecodeHeader(frame);
  rules::TurnAction a;
  if (r.command == 2) {
    a.kind = r.value[1] == 1   ? rules::TurnAction::Stage
             : r.value[1] == 2 ? rules::TurnAction::Blast
                               : rules::TurnAction::Discard;
    a.tile = static_cast<rules::Tile>(r.value[3]);
  } else {
    switch (r.value[0]) {
      case kPass:
        return;  // the client passes its own offers before it discards
      case kWin:
        a.kind = rules::TurnAction::Win;
        break;
      case kConcealedKong:
        // Three different tiles lay out an opening set: the winds (east, south, west) or the dragons.
        if (r.value[1] != r.value[2]) {
          a.kind = (r.value[1] & 0x0F) >= 5 ? rules::TurnAction::DragonSet : rules::TurnAction::WindSet;
        } else {
          a.kind = rules::TurnAction::ConcealedKong;
          a.tile = static_cast<rules::Tile>(r.value[1]);
        }
        break;
      case kAddedKong:
        a.kind = rules::TurnAction::AddedKong;
        a.tile = static_cast<rules::Tile>(r.value[3]);
        break;
      default:
        return Refuse();
    }
  }
  if (!engine_->Act(seat, a)) return Refuse();
  Flush(now);
}

void Table::OnClaimFrame(int seat, const net::CommandFrame& frame, std::int64_t now) {
  const net::CommandRecord r = net::DecodeHeader(frame);
  const rules::Pending& next = engine_->Next();
  const int code = r.value[0];
  if (!next.claimants[static_cast<std::size_t>(seat)]) {
    if (code != kPass) Refuse();  // a late answer to a window already closed
    return;
  }
  // A chow is no claim of this rule set: it is refused, and the seat has passed.
  if (code == kChow) Refuse();
  const rules::ClaimAction a = rules::ClaimFromFrame(code);
  claimAnswered_[static_cast<std::size_t>(seat)] = true;
  if (!engine_->Answer(seat, a)) {
    Refuse();
    engine_->Answer(seat, rules::ClaimAction{});
  }
  if (engine_->Next().kind == rules::Pending::Claims) {
    // Still open: the table waits for the other players; robots answer when the last player has.
    for (int s = 0; s < 4; ++s) {
      if (engine_->Next().claimants[static_cast<std::size_t>(s)] && !PlayedByRobot(s) && !Answered(s)) return;
    }
    AnswerForClaimants();
  }
  Flush(now);
}

void Table::Refuse() {
  ++refused_;
}

// ---- Robots, silence and time ----

bool Table::PlayedByRobot(int seat) const {
  const SeatState& s = seats_[static_cast<std::size_t>(seat)];
  return !s.human || (!s.connected && !s.waitUntil) || s.rejoining;
}

std::int64_t Table::DecisionDeadline(int seat, std::int64_t now) const {
  // A player's countdown starts when its client takes the turn command, after whatever was sent before it.
  return PlayedByRobot(seat) ? now + o_.robotMs : SeenBy(seat, now) + o_.turnSeconds * 1000LL + o_.graceMs;
}

void Table::PlayForTurnSeat(std::int64_t now) {
  const int seat = turn_;
  rules::TurnAction a;
  if (PlayedByRobot(seat)) {
    a = robots_[static_cast<std::size_t>(seat)].DecideTurn(*engine_, seat);
  } else {
    // A silent player throws the newest tile (any legal one when that cannot go), as its client would.
    const rules::SeatHand& h = engine_->Hand(seat);
    const std::vector<rules::Tile> legal = rules::LegalDiscards(h);
    a.tile = std::find(legal.begin(), legal.end(), h.lastDrawn) != legal.end() || legal.empty()
                 ? h.lastDrawn
                 : legal.back();
  }
  if (!engine_->Act(seat, a)) {
    const std::vector<rules::Tile> legal = rules::LegalDiscards(engine_->Hand(seat));
    if (legal.empty() || !engine_->Act(seat, rules::TurnAction{rules::TurnAction::Discard, legal.back()}))
      return;
  }
  Flush(now);
}

void Table::Advance(std::int64_t now) {
  const std::optional<std::int64_t> due = NextDeadline();
  if (phase_ == Phase::kOver || !due || *due > now) return;
  TableInput in;
  in.kind = TableInput::Kind::kAdvance;
  in.now = now;
  Record(in);
  Run(now);
}

void Table::Run(std::int64_t now) {
  now_ = std::max(now_, now);
  while (phase_ != Phase::kOver) {
    if (Waiting()) {
      // A player not back when the wait runs out: a robot takes the seat over, and the table goes on.
      const std::int64_t until = *EarliestWait();
      if (until > now) return;
      for (int seat = 0; seat < 4; ++seat) {
        if (seats_[static_cast<std::size_t>(seat)].waitUntil == until) {
          EndWait(seat, now);
          RobotTakesOver(seat, now);
          break;
        }
      }
      continue;
    }
    if (!deadline_ || *deadline_ > now) return;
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
        Flush(now);
        break;
      case Phase::kReady:
        // First the robots' time to get ready, then the longest wait for the players.
        if (robotsReadyAt_ && *robotsReadyAt_ <= now) {
          RobotsGetReady(now);
        } else {
          NextHandOrOver(now);
        }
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
  return Waiting() ? EarliestWait() : deadline_;
}

bool Table::Waiting() const {
  return EarliestWait().has_value();
}

std::optional<std::int64_t> Table::EarliestWait() const {
  std::optional<std::int64_t> earliest;
  for (const SeatState& s : seats_) {
    if (s.waitUntil && (!earliest || *s.waitUntil < *earliest)) earliest = s.waitUntil;
  }
  return earliest;
}

void Table::BeginWait(int seat, std::int64_t now) {
  if (!Waiting()) {
    waitFrom_ = now;
    deadlineAtWait_ = deadline_;
  }
  seats_[static_cast<std::size_t>(seat)].waitUntil = now + o_.resumeWaitMs;
}

void Table::EndWait(int seat, std::int64_t now) {
  seats_[static_cast<std::size_t>(seat)].waitUntil.reset();
  if (Waiting()) return;
  // The time the table stood still is given back to the decision it was waiting for; a deadline set by a
  // move made meanwhile stands as it is.
  if (deadline_ && deadline_ == deadlineAtWait_) *deadline_ += now - waitFrom_;
  deadlineAtWait_.reset();
}

void Table::Record(const TableInput& input) {
  if (recorder_ && !replaying_) recorder_(input);
}

// ---- Links ----

void Table::Drop(int seat, std::int64_t now) {
  now_ = std::max(now_, now);
  if (seat >= kFirstWatcher) {
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), seat), watchers_.end());
    return;
  }
  if (seat < 0 || seat >= 4 || phase_ == Phase::kOver) return;
  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  if (phase_ != Phase::kSeating && !s.connected) return;
  TableInput in;
  in.kind = TableInput::Kind::kDrop;
  in.now = now;
  in.seat = seat;
  Record(in);
  if (phase_ == Phase::kSeating) {
    s = SeatState{};
    bool anyone = false;
    for (const SeatState& o : seats_) anyone = anyone || o.taken;
    if (!anyone) deadline_.reset();
    return;
  }
  s.connected = false;
  if (o_.resumeWaitMs > 0 && !s.rejoining) {
    BeginWait(seat, now);
  } else {
    RobotTakesOver(seat, now);
  }
}

// From now on a robot plays the seat; a decision it owes is made after the robot's thinking time.
void Table::RobotTakesOver(int seat, std::int64_t now) {
  if (phase_ == Phase::kTurn && turn_ == seat) deadline_ = now + o_.robotMs;
  if (phase_ == Phase::kClaims && engine_->Next().claimants[static_cast<std::size_t>(seat)] &&
      !Answered(seat)) {
    bool humanWaits = false;
    for (int k = 0; k < 4; ++k) {
      humanWaits = humanWaits || (engine_->Next().claimants[static_cast<std::size_t>(k)] && !Answered(k) &&
                                  !PlayedByRobot(k));
    }
    if (!humanWaits) deadline_ = now + o_.robotMs;
  }
  if ((phase_ == Phase::kChallenges && !answered_[static_cast<std::size_t>(seat)]) ||
      (phase_ == Phase::kDealerAnswer && seat == dealer_) ||
      (phase_ == Phase::kKongVote && !answered_[static_cast<std::size_t>(seat)])) {
    bool humanWaits = false;
    for (int k = 0; k < 4; ++k) {
      humanWaits = humanWaits || (!answered_[static_cast<std::size_t>(k)] && !PlayedByRobot(k));
    }
    if (!humanWaits || phase_ == Phase::kDealerAnswer) deadline_ = now + o_.robotMs;
  }
  if (phase_ == Phase::kReady) {
    // The robot gets ready with the others (at once when their time has passed); the players still at the
    // table may all be ready already.
    if (!robotsReadyAt_) MarkReady(seat);
    AfterReady(now);
  }
}

Resumed Table::Resume(std::uint32_t ticket, std::uint16_t echo, std::int64_t now, const std::string& key) {
  now_ = std::max(now_, now);
  Resumed result;
  if (phase_ == Phase::kOver) return result;
  // Every seat's ticket is compared, whatever matches, and without a branch on the ticket's bits: how long
  // the answer takes tells a guesser nothing about how close the guess came.
  int seat = 4;
  for (int k = 0; k < 4; ++k) {
    const SeatState& s = seats_[static_cast<std::size_t>(k)];
    std::uint32_t diff = s.ticket ^ ticket;
    // The key byte by byte over all the room a key has, not only up to its first difference.
    std::uint32_t keyDiff = static_cast<std::uint32_t>(s.key.size() ^ std::min(key.size(), kKeyBytes));
    for (std::size_t i = 0; i < kKeyBytes; ++i) {
      const auto mine = static_cast<std::uint8_t>(i < s.key.size() ? s.key[i] : 0);
      const auto theirs = static_cast<std::uint8_t>(i < key.size() ? key[i] : 0);
      keyDiff |= static_cast<std::uint32_t>(mine ^ theirs);
    }
    diff |= keyDiff;
    diff |= diff >> 16;
    diff |= diff >> 8;
    diff |= diff >> 4;
    diff |= diff >> 2;
    diff |= diff >> 1;
    const bool away = s.human && !s.connected;
    const int match = static_cast<int>((~diff & 1U) & static_cast<std::uint32_t>(away));
    seat = match != 0 ? k : seat;
  }
  if (seat == 4) return result;
  TableInput in;
  in.kind = TableInput::Kind::kResume;
  in.now = now;
  in.ticket = ticket;
  in.echo = echo;
  in.key = key.substr(0, kKeyBytes);
  Record(in);

  SeatState& s = seats_[static_cast<std::size_t>(seat)];
  s.connected = true;
  result.seat = seat;
  out_.push_back({seat, Make(29, Bit(seat), {0, 0, 0, 1}), false});
  const auto echoed = std::find_if(s.recent.begin(), s.recent.end(),
                                   [&](const net::CommandFrame& f) { return NumberOf(f) == echo; });
  if (s.waitUntil && echoed != s.recent.end()) {
    // Back in time: everything after the last frame its client handled, and the seat is the player's again.
    EndWait(seat, now);
    for (auto it = std::next(echoed); it != s.recent.end(); ++it) out_.push_back({seat, *it, false});
    result.framesAgain = static_cast<int>(std::distance(std::next(echoed), s.recent.end()));
    result.playsOn = true;
    s.missed.clear();
    return result;
  }
  // Too late for the running hand (or the client's place in it is unknown): the robot finishes it, the
  // player sees the results it missed and plays again from the next deal.
  if (s.waitUntil) EndWait(seat, now);
  s.rejoining = phase_ != Phase::kReady;
  if (s.rejoining) RobotTakesOver(seat, now);
  for (const net::CommandFrame& f : s.missed) out_.push_back({seat, f, false});
  result.framesAgain = static_cast<int>(s.missed.size());
  result.playsOn = !s.rejoining;
  s.missed.clear();
  return result;
}

void Table::Restart(std::int64_t now) {
  if (phase_ == Phase::kOver) return;
  TableInput in;
  in.kind = TableInput::Kind::kRestart;
  in.now = now;
  Record(in);
  const bool was = replaying_;
  replaying_ = true;  // the drops below are part of this one input
  for (int seat = 0; seat < 4; ++seat) {
    SeatState& s = seats_[static_cast<std::size_t>(seat)];
    if (!s.human) continue;
    if (s.connected) {
      Drop(seat, now);
    } else if (s.waitUntil) {
      s.waitUntil = now + o_.resumeWaitMs;  // a new wait: the player could not come back while we were down
    }
  }
  replaying_ = was;
  watchers_.clear();
}

void Table::Replay(const TableInput& input) {
  replaying_ = true;
  switch (input.kind) {
    case TableInput::Kind::kSit:
      Sit(input.account, input.now, input.ticket, input.key);
      break;
    case TableInput::Kind::kReceive:
      Receive(input.seat, input.frame, input.now);
      break;
    case TableInput::Kind::kDrop:
      Drop(input.seat, input.now);
      break;
    case TableInput::Kind::kResume:
      Resume(input.ticket, input.echo, input.now, input.key);
      break;
    case TableInput::Kind::kAdvance:
      Advance(input.now);
      break;
    case TableInput::Kind::kRestart:
      Restart(input.now);
      break;
  }
  replaying_ = false;
  out_.clear();  // nobody is at the other end of a replayed table's frames
}

int Table::Watch(std::int64_t now) {
  (void)now;
  if (phase_ == Phase::kSeating || phase_ == Phase::kOver || !engine_) return -1;
  const int id = nextWatcher_++;
  watchers_.push_back(id);
  const auto send = [&](const net::CommandFrame& f) { out_.push_back({id, f, false}); };
  send(Make(18, 0, {0, std::clamp(o_.turnSeconds / 2, 1, 15), 0, 1}));
  send(Make(41, Bit(dealer_), {dice_[0] + dice_[1], dice_[2] + dice_[3], wild_, indicator_}));
  for (int s = 0; s < 4; ++s) send(ProfileFrame(s, Bit(s)));
  for (int seat = 0; seat < 4; ++seat) send(SeatSnapshot(*engine_, seat));
  return id;
}

}  // namespace qimbo::game
