#include "server/rules/settlement.h"

#include <algorithm>

namespace qimbo::rules {

namespace {

constexpr std::int64_t kNoLimit = INT64_MAX / 4;
__extension__ using Wide = __int128;  // for a x b / c without overflow

int Seat(int s) {
  return s & 3;
}

// The stake factor between two seats: a non-dealer's challenge factor against the dealer, 1 between two
// non-dealers.
std::int64_t PairFactor(const HandEvents& ev, int a, int b) {
  if (a == ev.dealer) return ChallengeFactor(ev, b);
  if (b == ev.dealer) return ChallengeFactor(ev, a);
  return 1;
}

class Lines {
 public:
  explicit Lines(std::vector<Payment>& out) : out_(out) {}
  void Add(Payment::Kind kind, int owner, int payer, std::int64_t amount) {
    if (amount == 0 || owner == payer) return;
    out_.push_back({kind, owner, payer, amount});
  }
  // A declaration or kong by `owner` paid by every other seat: `base` between non-dealers, base x factor with
  // the dealer.
  void FromAll(Payment::Kind kind, const HandEvents& ev, int owner, std::int64_t base) {
    for (int i = 0; i < 4; ++i) {
      if (i != owner) Add(kind, owner, i, base * PairFactor(ev, owner, i));
    }
  }

 private:
  std::vector<Payment>& out_;
};

// X of a seat: its set counts double when it was the first kong of the whole hand.
std::uint8_t DoubleSetMark(const HandEvents& ev, int seat) {
  if (ev.kongs.empty() || ev.kongs.front().owner != seat) return 0;
  if (ev.kongs.front().kind == MeldKind::WindSet) return 2;
  if (ev.kongs.front().kind == MeldKind::DragonSet) return 1;
  return 0;
}

void KongLines(Lines& lines, const HandEvents& ev, const Tile wild, std::int64_t u) {
  std::array<std::uint8_t, 4> x{};
  for (int s = 0; s < 4; ++s) x[static_cast<std::size_t>(s)] = DoubleSetMark(ev, s);
  for (const KongEvent& k : ev.kongs) {
    std::int64_t g = 0;
    auto& mark = x[static_cast<std::size_t>(Seat(k.owner))];
    switch (k.kind) {
      case MeldKind::KongWithDiscard:
      case MeldKind::AddedKong:
        g = 1;
        break;
      case MeldKind::ConcealedKong:
        g = (IsValidTile(wild) && k.tile == wild) ? 8 : 2;
        break;
      case MeldKind::WindSet:
        g = mark == 2 ? 4 : 2;
        if (mark == 2) mark = 0;
        break;
      case MeldKind::DragonSet:
        g = mark == 1 ? 2 : 1;
        if (mark == 1) mark = 0;
        break;
      default:
        break;
    }
    lines.FromAll(Payment::Kong, ev, Seat(k.owner), g * u);
  }
}

// Scales the four flows so that they add up to `target` (below their sum): shares in proportion, rounded
// down, and the coins lost to rounding go one each to the largest remainders (the lower seat first on a tie).
void ScaleFlows(std::array<std::int64_t*, 4> flows, std::int64_t total, std::int64_t target) {
  std::array<std::int64_t, 4> rem{};
  std::int64_t given = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const Wide scaled = static_cast<Wide>(*flows[k]) * target;
    rem[k] = static_cast<std::int64_t>(scaled % total);
    *flows[k] = static_cast<std::int64_t>(scaled / total);
    given += *flows[k];
  }
  while (given < target) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < 4; ++k)
      if (rem[k] > rem[best]) best = k;
    if (rem[best] <= 0) break;
    ++*flows[best];
    rem[best] = 0;
    ++given;
  }
}

void PutLittleEndian(std::array<std::uint8_t, 51>& out, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

int ChallengeFactor(const HandEvents& ev, int seat) {
  const int c = std::clamp(ev.challenge[static_cast<std::size_t>(Seat(seat))], 0, 2);
  return (1 << c) * (ev.dealerKick ? 4 : 2);
}

std::array<std::uint8_t, 51> ScoreDetailFields::Payload() const {
  // Index i holds frame byte 16 + i.
  std::array<std::uint8_t, 51> b{};
  b[1] = patterns.a;
  b[2] = patterns.b;
  b[3] = patterns.cb;
  b[4] = patterns.d;
  b[5] = stageCount;
  b[6] = blast;
  b[15] = outcome;
  b[16] = static_cast<std::uint8_t>(multiplier >> 8);
  b[17] = static_cast<std::uint8_t>(multiplier & 0xFF);
  const std::uint64_t magnitude =
      change < 0 ? static_cast<std::uint64_t>(-(change + 1)) + 1 : static_cast<std::uint64_t>(change);
  PutLittleEndian(b, 20, magnitude, 8);
  b[28] = change < 0 ? 2 : 0;
  for (std::size_t i = 0; i < levelName.size(); ++i) b[29 + i] = levelName[i];
  b[49] = doubleSet;
  return b;
}

Settlement Settle(const HandEvents& ev, const TableStakes& stakes) {
  Settlement st;
  const std::int64_t u = stakes.baseStake;
  const int dealer = Seat(ev.dealer);
  const bool hasWinner = ev.winner >= 0 && ev.winner < 4;
  Lines lines(st.payments);
  std::array<std::int64_t, 4> mult{};

  if (hasWinner) {
    const int w = ev.winner;
    if (ev.chan) {
      for (int n = 0; n < 4; ++n) {
        if (n != dealer) lines.Add(Payment::Chan, n, dealer, ChallengeFactor(ev, n) * u);
      }
    }
    const std::int64_t p = std::max(1, ev.patterns.multiplier);
    for (int i = 0; i < 4; ++i) {
      if (i == w) continue;
      if (!ev.selfDrawn && i != ev.payer) continue;
      mult[static_cast<std::size_t>(i)] = p * PairFactor(ev, i, w);
      mult[static_cast<std::size_t>(w)] += mult[static_cast<std::size_t>(i)];
      lines.Add(Payment::Win, w, i, mult[static_cast<std::size_t>(i)] * u);
    }
  }
  const bool kongsPaid = hasWinner || ev.drawKongRule == DrawKongRule::KongsKept;
  if (kongsPaid) {
    // The wild tile is needed to tell a 金杠; it is the tile of the events' wild kongs (set by the caller).
    KongLines(lines, ev, ev.wildTile, u);
    for (int o = 0; o < 4; ++o) {
      const auto so = static_cast<std::size_t>(o);
      if (ev.stageCount[so] > 0) {
        const std::int64_t h = (hasWinner && ev.winner == o) ? 10 : 5;
        lines.FromAll(Payment::Stage, ev, o, h * ev.stageCount[so] * u);
      }
      if (ev.blast[so]) {
        const std::int64_t h = (hasWinner && ev.winner == o) ? 3 : 1;
        lines.FromAll(Payment::Blast, ev, o, h * u);
      }
    }
  }

  // Pairwise flows, doubled by the dice and the wealth multiple.
  const std::int64_t doubling =
      std::max(1, stakes.diceMultiple > 0 ? stakes.diceMultiple : 1) * std::max(1, stakes.wealthMultiple);
  std::array<std::array<std::int64_t, 4>, 4> flow{};  // flow[payer][owner]
  for (const Payment& pay : st.payments) {
    st.lineTotal[static_cast<std::size_t>(pay.owner)] += pay.amount;
    st.lineTotal[static_cast<std::size_t>(pay.payer)] -= pay.amount;
    flow[static_cast<std::size_t>(pay.payer)][static_cast<std::size_t>(pay.owner)] += pay.amount * doubling;
  }
  for (int s = 0; s < 4; ++s)
    st.handScore[static_cast<std::size_t>(s)] = st.lineTotal[static_cast<std::size_t>(s)] * doubling;
  // Net each pair of seats, so that a seat pays another at most once.
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      auto& ab = flow[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
      auto& ba = flow[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)];
      const std::int64_t m = std::min(ab, ba);
      ab -= m;
      ba -= m;
    }
  }
  auto in = [&](int s) {
    std::int64_t v = 0;
    for (int o = 0; o < 4; ++o) v += flow[static_cast<std::size_t>(o)][static_cast<std::size_t>(s)];
    return v;
  };
  auto out = [&](int s) {
    std::int64_t v = 0;
    for (int o = 0; o < 4; ++o) v += flow[static_cast<std::size_t>(s)][static_cast<std::size_t>(o)];
    return v;
  };
  std::array<std::int64_t, 4> lossLimit{};
  for (int s = 0; s < 4; ++s) {
    std::int64_t lim = stakes.cap > 0 ? stakes.cap : kNoLimit;
    const std::int64_t coins = stakes.coins[static_cast<std::size_t>(s)];
    if (coins >= 0) lim = std::min(lim, coins);
    lossLimit[static_cast<std::size_t>(s)] = lim;
  }
  const std::int64_t gainLimit = stakes.cap > 0 ? stakes.cap : kNoLimit;
  // Cut payments down to the limits: a payer's outgoing flows, then a winner's incoming flows, each scaled
  // down in proportion; repeated until every seat is within its limits.
  for (int round = 0; round < 8; ++round) {
    bool changed = false;
    for (int s = 0; s < 4; ++s) {
      const std::int64_t o = out(s), i = in(s);
      const std::int64_t allowed = lossLimit[static_cast<std::size_t>(s)] + i;
      if (o > allowed && o > 0) {
        auto& row = flow[static_cast<std::size_t>(s)];
        ScaleFlows({&row[0], &row[1], &row[2], &row[3]}, o, allowed);
        if (stakes.cap > 0 && o - i > stakes.cap) st.capReached[static_cast<std::size_t>(s)] = true;
        changed = true;
      }
    }
    for (int s = 0; s < 4; ++s) {
      const std::int64_t o = out(s), i = in(s);
      const std::int64_t allowed = gainLimit + o;
      if (i > allowed && i > 0) {
        const auto ss = static_cast<std::size_t>(s);
        ScaleFlows({&flow[0][ss], &flow[1][ss], &flow[2][ss], &flow[3][ss]}, i, allowed);
        st.capReached[static_cast<std::size_t>(s)] = true;
        changed = true;
      }
    }
    if (!changed) break;
  }
  for (int s = 0; s < 4; ++s) st.change[static_cast<std::size_t>(s)] = in(s)-out(s);
  // The house keeps its share of every gain.
  for (auto& c : st.change) {
    if (c > 0 && stakes.housePercent > 0) {
      const std::int64_t fee = c * stakes.housePercent / 100;
      c -= fee;
      st.houseTake += fee;
    }
  }

  // The frames.
  for (int s = 0; s < 4; ++s) {
    const auto ss = static_cast<std::size_t>(s);
    HandResultFields& hr = st.handResult[ss];
    const std::int64_t score = st.handScore[ss];
    if ((hasWinner && ev.winner == s) || (!hasWinner && score > 0)) {
      hr.kind = 1;
      hr.amount = score;
      hr.note = stakes.houseNote;
    } else if (score < 0) {
      hr.kind = 0;
      hr.amount = -score;
    } else {
      hr.kind = 2;
      hr.amount = score;
    }
    hr.capReached = st.capReached[ss] ? 1 : 0;
    hr.percent = static_cast<std::uint8_t>(std::clamp(stakes.housePercent, 0, 100));

    ScoreDetailFields& sd = st.scoreDetail[ss];
    sd.baseStake = static_cast<std::int16_t>(u);
    sd.currency = static_cast<std::uint8_t>(stakes.currency);
    if (hasWinner && ev.winner == s) sd.patterns = ev.patterns.bytes;
    sd.stageCount = static_cast<std::uint8_t>(std::clamp(ev.stageCount[ss], 0, 255));
    sd.blast = ev.blast[ss] ? 1 : 0;
    if (hasWinner) sd.outcome = ev.winner == s ? 1 : (mult[ss] > 0 ? 2 : 0);
    sd.multiplier = static_cast<std::uint16_t>(std::clamp<std::int64_t>(mult[ss], 0, 0xFFFF));
    sd.change = st.change[ss];
    sd.doubleSet = DoubleSetMark(ev, s);
  }
  return st;
}

}  // namespace qimbo::rules
