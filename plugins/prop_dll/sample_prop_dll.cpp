// The sample item component: a bank, a lucky-item draw at the end of each hand and the treasure chests, all
// deterministic so that a table can be tested with it. It speaks the client's C table of operations.
//
// Its frames with the server (the item messages it carries over the table's link):
//   to the server:   command 19 with the item marker 272 at bytes 236-239 and "BANK" at byte 16 (the balance,
//                    asked at every hand start)
//   from the server: command 44, the bank balance: bytes 16-19, 32-bit little-endian
//                    command 45, the hand's item results: bytes 16 + 4s, the coins of seat s (32-bit
//                    little-endian, signed); the prize text from byte 32 (UTF-8, NUL-terminated, at most 64
//                    bytes) command 46, the results are complete
// Every call is also written to the file named by QIMBO_PROP_LOG, one line each, when it is set.
#include <signal.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/prop_dll_abi.h"

namespace {

// ---- Pictures: two chests drawn into small uncompressed PNG files.

std::uint32_t Crc(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  Be32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be32(out, Crc(out.data() + start, out.size() - start));
}

// An RGBA picture of w x h as a PNG with stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> Png(int w, int h, const std::vector<std::uint32_t>& rgba) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t px = rgba[static_cast<std::size_t>(y * w + x)];
      for (int s = 24; s >= 0; s -= 8) raw.push_back(static_cast<std::uint8_t>(px >> s));
    }
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
  }
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, b << 16 | a);
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  Be32(ihdr, static_cast<std::uint32_t>(w));
  Be32(ihdr, static_cast<std::uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

// A chest: a brown box with a golden band and lock; opened, its lid stands up and gold shows inside.
std::vector<std::uint8_t> ChestPicture(int w, int h, bool opened) {
  constexpr std::uint32_t kClear = 0, kWood = 0x8B4513FF, kDark = 0x5A2D0CFF, kGold = 0xFFD700FF;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h), kClear);
  auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) px[static_cast<std::size_t>(y * w + x)] = c;
  };
  const int lid = h * 2 / 5;
  fill(2, lid, w - 2, h - 2, kDark);
  fill(4, lid + 2, w - 4, h - 4, kWood);
  fill(2, lid + (h - lid) / 2 - 2, w - 2, lid + (h - lid) / 2 + 2, kGold);
  if (opened) {
    fill(4, 0, w - 4, lid / 2, kDark);
    fill(6, 2, w - 6, lid / 2 - 2, kWood);
    fill(6, lid - 6, w - 6, lid + 2, kGold);
  } else {
    fill(2, 4, w - 2, lid, kDark);
    fill(4, 6, w - 4, lid - 2, kWood);
    fill(w / 2 - 4, lid - 4, w / 2 + 4, lid + 6, kGold);
  }
  return Png(w, h, px);
}

// ---- The component's state.

constexpr int kChestW = 60, kChestH = 50;

struct User {
  std::string nickname;
  int seat = 0;  // seat bit
  bool present = false;
};

struct State {
  std::string player;
  std::array<User, 4> users;  // by table position
  std::deque<int> kinds;      // pending requests, by kind, with their texts and bytes below
  std::deque<std::string> texts;
  std::deque<std::vector<std::uint8_t>> frames;
  bool resultsIn = false, resultsComplete = false;
  std::array<double, 4> coins{};
  std::string prize;
  // What the last answers point into.
  std::vector<std::int32_t> placeX, placeY, arrival, anchors, closedSize, openedSize, rect, style;
  std::vector<std::int16_t> animation;
  std::vector<std::uint8_t> closed, opened, frame;
  std::string text;
  std::array<std::string, 4> lines, names, prizes;
  std::array<const char*, 4> linePtr{}, namePtr{}, prizePtr{};
} g;

void Log(const std::string& line) {
  const char* path = std::getenv("QIMBO_PROP_LOG");
  if (path == nullptr || *path == '\0') return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void Queue(int kind, std::string text, std::vector<std::uint8_t> bytes = {}) {
  g.kinds.push_back(kind);
  g.texts.push_back(std::move(text));
  g.frames.push_back(std::move(bytes));
}

std::int32_t Le32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 |
                                   static_cast<std::uint32_t>(p[3]) << 24);
}

// ---- The operations.

int32_t Initdll(const char* playerName, const char* loginKey, int32_t sizeMode, int32_t itemGameId) {
  g = State{};
  g.player = playerName != nullptr ? playerName : "";
  Log("Initdll " + g.player + " " + std::to_string(sizeMode) + " " + std::to_string(itemGameId) +
      (loginKey != nullptr && *loginKey != '\0' ? " key" : " nokey"));
#if defined(QIMBO_PROP_DECLINE)
  return 0;
#else
  Queue(0, "道具系统已连接，祝您好运！");
  return 1;
#endif
}

int32_t GetBaoInfo(QimboChestInfo* out) {
  g.placeX.clear();
  g.placeY.clear();
  // Three rows of five chests in the middle of the table: the player's own five (or the first other winner's)
  // at the bottom, the second and third winners' above.
  for (int group = 0; group < 3; ++group) {
    for (int i = 0; i < 5; ++i) {
      g.placeX.push_back(330 + 75 * i);
      g.placeY.push_back(380 - 80 * group);
    }
  }
  g.arrival = {480, 60, 480, 930, 650, 330, 60, 330};
  g.anchors = {512, 330, 512, 300};
  g.animation = {40, 10};
  g.closed = ChestPicture(kChestW, kChestH, false);
  g.opened = ChestPicture(kChestW, kChestH, true);
  g.closedSize = {kChestW, kChestH};
  g.openedSize = {kChestW, kChestH};
  *out = QimboChestInfo{{g.placeX.data(), static_cast<uint32_t>(g.placeX.size())},
                        {g.placeY.data(), static_cast<uint32_t>(g.placeY.size())},
                        {g.arrival.data(), static_cast<uint32_t>(g.arrival.size())},
                        {g.anchors.data(), static_cast<uint32_t>(g.anchors.size())},
                        {g.animation.data(), static_cast<uint32_t>(g.animation.size())},
                        {g.closed.data(), static_cast<uint32_t>(g.closed.size())},
                        {g.closedSize.data(), static_cast<uint32_t>(g.closedSize.size())},
                        {g.opened.data(), static_cast<uint32_t>(g.opened.size())},
                        {g.openedSize.data(), static_cast<uint32_t>(g.openedSize.size())}};
  Log("GetBaoInfo");
  return 1;  // the player picks a chest
}

int32_t CheckSendBuff() {
  return static_cast<int32_t>(g.kinds.size());
}

void GetSendBuff(QimboRequest* out) {
  *out = QimboRequest{};
  if (g.kinds.empty()) {
    out->kind = -1;
    return;
  }
  out->kind = g.kinds.front();
  g.text = g.texts.front();
  g.frame = g.frames.front();
  g.kinds.pop_front();
  g.texts.pop_front();
  g.frames.pop_front();
  out->text = g.text.c_str();
  out->bytes = {g.frame.data(), static_cast<uint32_t>(g.frame.size())};
  if (out->kind == 1) {
    g.rect = {260, 40, 382, 180};
    g.style = {100, 30, 14, 0x00C000, 2};
    out->rect = {g.rect.data(), static_cast<uint32_t>(g.rect.size())};
    out->style = {g.style.data(), static_cast<uint32_t>(g.style.size())};
  }
  Log("GetSendBuff " + std::to_string(out->kind));
}

void Rec_MSG(uint8_t* frame) {
  const int command = frame[3];
  Log("Rec_MSG " + std::to_string(command));
  if (command == 44) {
    const std::string balance = std::to_string(Le32(frame + 16));
    Queue(0, "银行余额：" + balance + "金币");
    Queue(1, "银行余额 " + balance);
  } else if (command == 45) {
    for (int s = 0; s < 4; ++s) {
      const double coins = Le32(frame + 16 + 4 * s);
      for (int p = 0; p < 4; ++p)
        if (g.users[static_cast<std::size_t>(p)].present &&
            g.users[static_cast<std::size_t>(p)].seat == 1 << s)
          g.coins[static_cast<std::size_t>(p)] = coins;
    }
    g.prize.assign(reinterpret_cast<const char*>(frame + 32),
                   strnlen(reinterpret_cast<const char*>(frame + 32), 64));
    g.resultsIn = true;
  } else if (command == 46) {
    g.resultsComplete = true;
  }
}

int32_t GetScoreInfo(QimboScoreInfo* out) {
  *out = QimboScoreInfo{};
  if (!g.resultsIn || !g.resultsComplete) return 0;
  for (std::size_t p = 0; p < 4; ++p) {
    const bool won = g.coins[p] != 0;
    g.names[p] = won ? g.users[p].nickname : "";
    g.prizes[p] = won && p == 0 ? g.prize : "";
    g.lines[p] = won ? "道具宝箱" + std::string("00255255") + "|+" +
                           std::to_string(static_cast<long long>(g.coins[p])) + "金币"
                     : "";
    g.linePtr[p] = g.lines[p].c_str();
    g.namePtr[p] = g.names[p].c_str();
    g.prizePtr[p] = g.prizes[p].c_str();
  }
  out->lines = {g.linePtr.data(), 4};
  out->coins = {g.coins.data(), 4};
  out->names = {g.namePtr.data(), 4};
  out->prizes = {g.prizePtr.data(), 4};
  g.resultsIn = g.resultsComplete = false;
  Log("GetScoreInfo 1");
  return 1;
}

void ShowGif(int32_t which, int32_t visible) {
  Log("ShowGif " + std::to_string(which) + " " + std::to_string(visible));
}

void InitShowNext(int32_t handStarting) {
  Log("InitShowNext " + std::to_string(handStarting));
  if (handStarting == 0) return;
  g.coins.fill(0);
  // Every hand asks the bank for the balance, through the table's own link.
  std::vector<std::uint8_t> frame(272, 0);
  frame[3] = 19;
  frame[239] = 0x10;
  frame[238] = 0x01;  // item marker 272
  std::memcpy(frame.data() + 16, "BANK", 4);
  Queue(2, "", frame);
}

[[maybe_unused]] void InitShowEnd() {
  Log("InitShowEnd");
}

int32_t SetUserinfo(const QimboUser* user) {
  if (user == nullptr || user->position < 0 || user->position > 3) return 1;
  User& u = g.users[static_cast<std::size_t>(user->position)];
  u.nickname = user->nickname != nullptr ? user->nickname : "";
  u.seat = user->seat;
  u.present = true;
  Log("SetUserinfo " + std::to_string(user->position) + " " + u.nickname + " " + std::to_string(user->seat));
  return 1;
}

void ClearUser(int32_t position) {
  if (position >= 1 && position <= 3) g.users[static_cast<std::size_t>(position)] = User{};
  Log("ClearUser " + std::to_string(position));
}

void RecState(int32_t kind, int32_t state, int32_t position) {
  Log("rec_state " + std::to_string(kind) + " " + std::to_string(state) + " " + std::to_string(position));
}

void Ainit(const char* tableFile) {
  Log(std::string("Ainit ") + (tableFile != nullptr ? tableFile : ""));
}

void SetBankState(int32_t state) {
  Log("setbankstate " + std::to_string(state));
}

void SetKeyDown(int32_t key) {
  Log("SetKeyDown " + std::to_string(key));
}

void FixBuffPos() {
  Log("FixBuffPos");
}

void UpdataMyProp(int32_t flag) {
  Log("UpdataMyProp " + std::to_string(flag));
}

void InitExit(int32_t how) {
  Log("InitExit " + std::to_string(how));
}

const QimboPropTable kTable = {
#if defined(QIMBO_PROP_OLD_TABLE)
    QIMBO_PROP_ABI_VERSION + 1,
#else
    QIMBO_PROP_ABI_VERSION,
#endif
    sizeof(QimboPropTable),
    Initdll,
    GetBaoInfo,
    CheckSendBuff,
    GetSendBuff,
    Rec_MSG,
    GetScoreInfo,
    ShowGif,
    InitShowNext,
#if defined(QIMBO_PROP_GAP)
    nullptr,
#else
    InitShowEnd,
#endif
    SetUserinfo,
    ClearUser,
    RecState,
    Ainit,
    SetBankState,
    SetKeyDown,
    FixBuffPos,
    UpdataMyProp,
    InitExit};

}  // namespace

extern "C" __attribute__((visibility("default"))) const QimboPropTable* QimboPropDll(void) {
#if defined(QIMBO_PROP_CRASH)
  ::raise(SIGSEGV);  // a component that falls over as soon as it is asked for its operations
#endif
  return &kTable;
}
