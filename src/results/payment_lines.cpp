#include "results/payment_lines.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "model/tiles.h"

namespace qimbo::results {

namespace {

constexpr const char* kCoins = "金币";

// The three kong groups: first slot, number of slots, rank row of slot j = first + 2j.
constexpr int kFromDiscardFirstRow = 1;  // slots 1-4: rows 2j - 1, 2j
constexpr int kAddedFirstRow = 10;       // slots 0-3: rows 10 + 2j, 11 + 2j
constexpr int kConcealedFirstRow = 19;   // slots 0-3: rows 19 + 2j, 20 + 2j
constexpr int kKongSlots = 4;
constexpr int kFourWinds = 9;
constexpr int kThreeDragons = 10;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Amounts are whole numbers computed in double precision, written plainly in decimal.
std::string Number(double v) {
  if (v == 0) return "0";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

int Row(const PaymentInputs& in, int row, int p) {
  return in.score[static_cast<std::size_t>(row)][static_cast<std::size_t>(p)];
}

class Sheet {
 public:
  explicit Sheet(PaymentLines& out) : out_(out) {}

  void Text(int p, std::string text) { Column(p).push_back(PaymentLine{std::move(text), 0, false}); }

  // A share received: the amount as it is.
  void Gain(int p, const std::string& words, double amount) {
    Column(p).push_back(PaymentLine{words + Number(amount) + kCoins, amount, true});
  }
  // A share paid: a "-" before the amount.
  void Pay(int p, const std::string& words, double amount) {
    Column(p).push_back(PaymentLine{words + "-" + Number(amount) + kCoins, -amount, true});
  }

 private:
  std::vector<PaymentLine>& Column(int p) { return out_.columns[static_cast<std::size_t>(p)]; }
  PaymentLines& out_;
};

struct Table {
  const PaymentInputs& in;
  int dealer = 0;
  std::array<std::int16_t, 4> kick{};

  double Stake(int p) const { return Row(in, kRowStake, p); }
  double Factor(int n) const {
    const int state = in.challengeState[static_cast<std::size_t>(n)];
    const int doublings = state >= 1 && state <= 3 ? state : 0;
    return std::ldexp(1.0, doublings) * (2 + 2 * kick[static_cast<std::size_t>(dealer)]);
  }
  // What the dealer collects from everyone else when he is the one paid.
  double FactorsOfOthers(int dealerOwner) const {
    double sum = 0;
    for (int n = 0; n < 4; ++n) {
      if (n != dealerOwner) sum += Factor(n);
    }
    return sum;
  }
};

// A kong or a set paid by the other three. Each payer pays with his own stake; the dealer's side of the table
// carries the challenge factors.
void KongPayment(const Table& t, Sheet& sheet, int owner, const std::string& words, double weight) {
  if (owner == t.dealer) {
    sheet.Gain(owner, words, weight * t.Stake(owner) * t.FactorsOfOthers(owner));
    for (int i = 0; i < 4; ++i) {
      if (i != owner) sheet.Pay(i, words, weight * t.Stake(i) * t.Factor(i));
    }
    return;
  }
  sheet.Gain(owner, words, weight * t.Stake(owner) * (t.Factor(owner) + 2));
  for (int i = 0; i < 4; ++i) {
    if (i == owner) continue;
    sheet.Pay(i, words, i == t.dealer ? weight * t.Stake(i) * t.Factor(owner) : weight * t.Stake(i));
  }
}

// Stage and lone-blast payments: every line counts the owner's stake.
void DeclarationPayment(const Table& t, Sheet& sheet, int owner, const std::string& words, double base) {
  if (owner == t.dealer) {
    sheet.Gain(owner, words, base * t.FactorsOfOthers(owner));
    for (int i = 0; i < 4; ++i) {
      if (i != owner) sheet.Pay(i, words, base * t.Factor(i));
    }
    return;
  }
  sheet.Gain(owner, words, base * (t.Factor(owner) + 2));
  for (int i = 0; i < 4; ++i) {
    if (i == owner) continue;
    sheet.Pay(i, words, i == t.dealer ? base * t.Factor(owner) : base);
  }
}

// " " + tile name + the group's word, built by appending: the same text in one expression trips a false
// overlap warning of the optimiser.
std::string KongWords(std::string_view name, std::string_view word) {
  std::string words = " ";
  words += name;
  words += word;
  return words;
}

void OpenKongGroup(const Table& t, Sheet& sheet, int firstRow, const char* word) {
  for (int o = 0; o < 4; ++o) {
    for (int j = 0; j < kKongSlots; ++j) {
      const int rank = t.in.kongs[static_cast<std::size_t>(firstRow + 2 * j)][static_cast<std::size_t>(o)];
      const int suit =
          t.in.kongs[static_cast<std::size_t>(firstRow + 2 * j + 1)][static_cast<std::size_t>(o)];
      if (rank <= 0) continue;
      KongPayment(t, sheet, o, KongWords(model::GetTileName(rank, suit), word), 1);
    }
  }
}

void ConcealedKongGroup(const Table& t, Sheet& sheet, std::array<std::int32_t, 4>& doubleKong) {
  const int wildRank = model::Rank(static_cast<model::TileCode>(t.in.wildTile & 0xFF));
  const int wildSuit = model::SuitNibble(static_cast<model::TileCode>(t.in.wildTile & 0xFF));
  for (int o = 0; o < 4; ++o) {
    std::int32_t& x = doubleKong[static_cast<std::size_t>(o)];
    for (int j = 0; j < kKongSlots; ++j) {
      const int rank =
          t.in.kongs[static_cast<std::size_t>(kConcealedFirstRow + 2 * j)][static_cast<std::size_t>(o)];
      const int suit =
          t.in.kongs[static_cast<std::size_t>(kConcealedFirstRow + 2 * j + 1)][static_cast<std::size_t>(o)];
      if (rank <= 0) continue;
      std::string name;
      std::string word;
      double weight = 0;
      if (rank == wildRank && suit == wildSuit) {
        word = "金杠：";  // a kong of the wild tile
        weight = 8;
        name = model::GetTileName(rank, suit);
      } else if (suit == kFourWinds) {
        // The first wind set counts double for a seat whose hand says so; the double is used up by it.
        if (x == 2) {
          word = "风头杠×2：";
          weight = 4;
          x = 0;
        } else {
          word = "风头杠：";
          weight = 2;
        }
      } else if (suit == kThreeDragons) {
        if (x == 1) {
          word = "中发白×2：";
          weight = 2;
          x = 0;
        } else {
          word = "中发白：";
          weight = 1;
        }
      } else {
        word = "暗杠：";
        weight = 2;
        name = model::GetTileName(rank, suit);
      }
      KongPayment(t, sheet, o, KongWords(Trim(name), word), weight);
    }
  }
}

void StageAndBlast(const Table& t, Sheet& sheet) {
  for (int o = 0; o < 4; ++o) {
    const bool won = Row(t.in, kRowOutcome, o) == 1;
    const int stages = Row(t.in, kRowStages, o);
    if (stages > 0) {
      const double base = (won ? 10 : 5) * static_cast<double>(stages) * t.Stake(o);
      DeclarationPayment(t, sheet, o, "上" + std::to_string(stages) + "台：", base);
    }
    if (Row(t.in, kRowBlast, o) > 0) DeclarationPayment(t, sheet, o, "独暴：", (won ? 3 : 1) * t.Stake(o));
  }
}

// Each word added to the pattern text first trims the text so far.
void Add(std::string& text, std::string_view word) {
  text = std::string(Trim(text));
  text += word;
}

}  // namespace

std::string PatternText(int a, int b, int c, int d) {
  switch ((a >> 4) & 0xF) {
    case 2:
      return "天胡";
    case 1:
      return "地胡";
    case 3:
      return "抢胡";
    default:
      break;
  }
  std::string text;
  switch (a & 0xF) {
    case 3:
      text = "诈胡: ";
      break;
    case 2:
      text = "暗杠杠开";
      break;
    case 1:
      text = "杠开";
      break;
    default:
      break;
  }
  if (((b >> 4) & 0xF) == 1) Add(text, "素的");
  if (((c >> 4) & 0xF) == 2) {
    Add(text, "双混吊");
  } else if (((c >> 4) & 0xF) == 1) {
    Add(text, "混吊");
  }
  if (((d >> 4) & 0xF) == 1) Add(text, "捉五");
  if ((c & 0xF) == 1) {
    if ((b & 0xF) == 1) Add(text, "本混");
    Add(text, "龙");
  } else if ((b & 0xF) == 1) {
    Add(text, "本");
  }
  switch (d & 0xF) {
    case 4:
      Add(text, "七对");
      break;
    case 2:
      Add(text, "满贯");
      break;
    case 1:
      Add(text, "提溜");
      break;
    default:
      break;
  }
  return text;
}

double ChallengeFactor(const PaymentInputs& in, int position, int dealer) {
  Table t{in, dealer, in.kickFlag};
  return t.Factor(position);
}

PaymentLines BuildResultLines(const PaymentInputs& in) {
  PaymentLines out;
  out.kickFlag = in.kickFlag;
  for (int p = 0; p < 4; ++p) out.doubleKong[static_cast<std::size_t>(p)] = Row(in, kRowDoubleKong, p);
  Sheet sheet(out);
  Table t{in, 0, in.kickFlag};

  bool winner = false;
  for (int p = 0; p < 4; ++p) winner = winner || Row(in, kRowOutcome, p) == 1;

  for (int p = 0; p < 4; ++p) {
    if (in.isDealer[static_cast<std::size_t>(p)] != -1) continue;
    sheet.Text(p, "         庄家   ");
    t.dealer = p;
  }

  for (int p = 0; p < 4; ++p) {
    switch (in.challengeState[static_cast<std::size_t>(p)]) {
      case 1:
        sheet.Text(p, "拉庄 ");
        sheet.Text(p, " ");
        break;
      case 2:
        sheet.Text(p, "拉庄 ");
        sheet.Text(p, "再拉一下");
        break;
      case 3:
        out.kickFlag[static_cast<std::size_t>(p)] = 1;
        sheet.Text(p, "庄踹");
        break;
      default:
        sheet.Text(p, " ");
        if (p != t.dealer) sheet.Text(p, " ");
        break;
    }
  }
  t.kick = out.kickFlag;  // a kick answered this hand already doubles every factor below

  if (winner) {
    if (in.shovelDiscard) {
      double total = 0;
      for (int n = 0; n < 4; ++n) {
        if (n == t.dealer) continue;
        const double f = t.Factor(n);
        total += f;
        sheet.Gain(n, "  铲了：", f * t.Stake(n));
        sheet.Text(n, " ");
      }
      sheet.Pay(t.dealer, "  铲了：", total * t.Stake(t.dealer));
      sheet.Text(t.dealer, " ");
    }
    for (int w = 0; w < 4; ++w) {
      if (Row(in, kRowOutcome, w) != 1) continue;
      const std::string words =
          std::string(Trim(PatternText(Row(in, kRowPatternA, w), Row(in, kRowPatternB, w),
                                       Row(in, kRowPatternC, w), Row(in, kRowPatternD, w)))) +
          "：";
      for (int i = 0; i < 4; ++i) {
        const double multiplier = Row(in, kRowMultiplierHigh, i) * 256.0 + Row(in, kRowMultiplierLow, i);
        const double share = t.Stake(i) * multiplier;
        if (Row(in, kRowOutcome, i) == 1) {
          sheet.Gain(i, words, share);
        } else if (Row(in, kRowOutcome, i) == 2) {
          sheet.Gain(i, words, -share);  // a payer's share carries the number's own sign
        }
      }
    }
  } else {
    for (int p = 0; p < 4; ++p) {
      sheet.Text(p, "黄庄");
      sheet.Text(p, " ");
    }
    if (in.drawKongRule == 1) return out;  // a drawn hand voids the kongs
  }

  OpenKongGroup(t, sheet, kAddedFirstRow, "开杠：");
  OpenKongGroup(t, sheet, kFromDiscardFirstRow, "杠：");
  ConcealedKongGroup(t, sheet, out.doubleKong);
  StageAndBlast(t, sheet);
  return out;
}

}  // namespace qimbo::results
