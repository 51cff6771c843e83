// Arbitrary byte streams from the server: arrivals of any size, the heartbeat in between, every handler
// reached through the receive stage and the dispatcher. Nothing may read or write out of bounds.
//
// An input is one set-up byte, then a sequence of records:
//   0-251  L     L * 4 + 1 bytes arrive (the last arrival may be shorter); then 50-350 ms pass
//   252          the server closes the link; 50 ms pass
//   253    n     time passes: 250 ms * (1 + n % 32), enough for countdowns to run out
//   254          one whole frame: the next 272 bytes arrive at once; 100 ms pass (the receive stage takes it)
//   255    m     a message from the hall (22, 771, 1024, 1125, 1126, 274 or 0 by m % 7); 50 ms pass
//
// The set-up byte:
//   bit 7    watch mode (the launch string watches user 77)
//   bit 6    an 800 x 600 screen
//   bit 5    the item component is loaded
//   bit 4    the table is active (only when starting from the login request)
//   bits 2-3 where the input starts: 0 the login request has just gone out; 1 logged in (and for a player
//            seated at a full table, cleared for the first hand); 2 a hand in progress (a player: own turn
//            with fourteen tiles; a watcher: joined from the table snapshot); 3 later in that hand (a player:
//            another seat's discard can be punged; a watcher: two more turns played)
//   bits 0-1 the own seat number (a watcher: the watched user's seat)
//
// Starting a client and playing it to those points costs far more than most inputs, so every starting point
// is built once, saved, and wound back before each input: all of the client's state, the fakes and the clock.
// Every input starts from exactly the same state, so a crash reproduces with the input alone.
// With QIMBO_FUZZ_TWICE set, each input runs twice and the two runs must leave the same traces; with
// QIMBO_FUZZ_SHOW_START set, each starting point shows its seats' hands when it is first built.
// The seeds come from tools/fuzz-frame-seeds.py (make fuzz-seeds).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/command_frame.h"
#include "shell/hall.h"
#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"
#include "table/table_reset.h"

using namespace qimbo;

namespace {

constexpr std::size_t kFrameSize = 272;
constexpr std::uint8_t kWatch = 0x80, kSmallScreen = 0x40, kItems = 0x20, kActive = 0x10;

// Everything the client and its fakes hold between two frames.
struct Snapshot {
  shell::ShellState shell;
  shell::LoopState loop;
  net::LinkState link;
  model::TableState table;
  items::ItemState items;
  sound::SoundState sound;
  scene::Scene scene;
  table::PictureTables pictures;
  table::ViewState view;
  commands::GameState game;
  actions::ActionState actions;
  chat::ChatState chat;
  bool ended = false;

  testing::FakeClock::Moment clock;
  testing::FakeSocket socket;
  testing::FakeHallLink hall;
  testing::FakeMessageBox messageBox;
  testing::FakeProcess process;
  testing::FakeScreen screen;
  testing::FakeSound soundOut;
  testing::FakeItemPlugin plugin;
};

// The one client every input runs on, with its fakes.
struct Rig {
  testing::FakePlatform fake;
  testing::FakeItemPlugin plugin;
  Client client{fake.services, "/game"};
  Snapshot fresh;  // as constructed, before start-up
  std::map<int, std::unique_ptr<Snapshot>> saved;

  Rig() { Save(fresh); }

  void Save(Snapshot& s) const {
    s.shell = client.shell;
    s.loop = client.loop;
    s.link = client.link;
    s.table = client.table;
    s.items = client.items;
    s.sound = client.sound;
    s.scene = client.scene;
    s.pictures = client.pictures;
    s.view = client.view;
    s.game = client.game;
    s.actions = client.actions;
    s.chat = client.chat;
    s.ended = client.ended;
    s.clock = fake.clock.Save();
    s.socket = fake.socket;
    s.hall = fake.hall;
    s.messageBox = fake.messageBox;
    s.process = fake.process;
    s.screen = fake.screen;
    s.soundOut = fake.sound;
    s.plugin = plugin;
  }

  void Restore(const Snapshot& s) {
    client.shell = s.shell;
    client.loop = s.loop;
    client.link = s.link;
    client.table = s.table;
    client.items = s.items;
    client.sound = s.sound;
    client.scene = s.scene;
    client.pictures = s.pictures;
    client.view = s.view;
    client.game = s.game;
    client.actions = s.actions;
    client.chat = s.chat;
    client.ended = s.ended;
    fake.clock.Restore(s.clock);
    fake.socket = s.socket;
    fake.hall = s.hall;
    fake.messageBox = s.messageBox;
    fake.process = s.process;
    fake.screen = s.screen;
    fake.sound = s.soundOut;
    plugin = s.plugin;
  }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

// ---- Frames as the server sends them.

using Frame = std::array<std::uint8_t, kFrameSize>;

Frame Make(int command, int seat = 0, std::array<int, 4> values = {}) {
  Frame f{};
  f[3] = static_cast<std::uint8_t>(command);
  f[6] = static_cast<std::uint8_t>(seat);
  for (std::size_t i = 0; i < 4; ++i) {
    f[8 + 2 * i] = static_cast<std::uint8_t>((values[i] >> 8) & 0xFF);
    f[9 + 2 * i] = static_cast<std::uint8_t>(values[i] & 0xFF);
  }
  return f;
}

void PutText(Frame& f, std::size_t at, std::string_view text) {
  for (std::size_t i = 0; i < text.size() && at + i < f.size(); ++i)
    f[at + i] = static_cast<std::uint8_t>(text[i]);
}

void PutLe(Frame& f, std::size_t at, unsigned long long v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    f[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

Frame Profile(int seat, std::string_view account, std::string_view avatar, unsigned long long userId) {
  Frame f = Make(20, seat);
  PutText(f, 16, account);  // the nickname
  PutText(f, 48, avatar);
  f[64] = avatar[0] == 'm' ? 1 : 0;
  PutLe(f, 96, 5000, 8);
  PutText(f, 168, account);
  PutLe(f, 226, userId, 8);
  return f;
}

// Lets the client take every frame that has arrived, as the heartbeat does.
void Settle(Rig& rig) {
  testing::FakeClock& clock = rig.fake.clock;
  clock.Advance(100);
  for (int i = 0; i < 200 && !rig.client.ended && rig.client.link.ReceiveRing.Unread() >= kFrameSize; ++i)
    clock.Advance(100);
}

void Send(Rig& rig, const Frame& f) {
  if (rig.client.ended) return;
  rig.fake.socket.Deliver(std::vector<std::uint8_t>(f.begin(), f.end()));
  Settle(rig);
}

// ---- The starting points.

constexpr const char* kNames[4] = {"bob", "carol", "dave", "erin"};
constexpr int kWatchedUser = 77;

int SeatBit(int seat) {
  return 1 << (seat & 3);
}

// A player logged in and seated at a full table; the table is cleared for the first hand as the start button
// does it.
void PlaySeating(Rig& rig, int own) {
  Send(rig, Make(18, 0, {0, 5, 0, 1}));
  for (int s = 0; s < 4; ++s) {
    Frame f = Make(3, SeatBit(s));
    PutText(f, 16, s == own ? "p" : kNames[s]);
    Send(rig, f);
  }
  // The own profile comes with seat 15, which also lets the own seat start.
  for (int s = 0; s < 4; ++s)
    Send(rig, Profile(s == own ? 15 : SeatBit(s), s == own ? "p" : kNames[s], s % 2 ? "w3" : "m2", 100 + s));
  table::StartReset(rig.client);
}

// The own seat deals: dice, wild tile, three rounds of four tiles, the draws of the thirteenth and the own
// fourteenth tile, then the own turn.
void PlayDeal(Rig& rig, int own) {
  const int dealer = SeatBit(own);
  Send(rig, Make(16, dealer, {0, 0, 0, 2}));
  Send(rig, Make(4, dealer, {2, 3, 4, 4}));
  Send(rig, Make(14, 0, {1, 2, 0x26, 0x25}));
  const int rounds[3][4] = {{0x81, 0x82, 0x83, 0x45}, {0x46, 0x47, 0x22, 0x22}, {0x29, 0x88, 0x11, 0x14}};
  for (const auto& tiles : rounds) {
    Frame f = Make(1, 0, {0, 4, 0, 0});
    for (std::size_t k = 0; k < 4; ++k) f[17 + 2 * k] = static_cast<std::uint8_t>(tiles[k]);  // high byte 0
    Send(rig, f);
  }
  Send(rig, Make(5, dealer, {0, 0, 0, 0x43}));
  for (int k = 1; k < 4; ++k) Send(rig, Make(5, SeatBit(own + k)));
  Send(rig, Make(5, dealer, {0, 0, 0, 0x15}));
  Frame turn = Make(6, dealer, {0, 0, 0, 0});
  turn[100] = 10;
  Send(rig, turn);
}

// The own turn runs out and the client throws the newest tile, the red dragon, which the server echoes; the
// next seat draws and throws 2 bamboo, of which the own seat holds a pair, and the own seat is offered the
// pung.
void PlayPungOffer(Rig& rig, int own) {
  const int next = SeatBit(own + 1);
  rig.fake.clock.Advance(11000);
  Send(rig, Make(2, SeatBit(own), {0, 0, 0, 0x15}));
  Send(rig, Make(5, next));
  Send(rig, Make(2, next, {0, 0, 0, 0x22}));
  Frame offer = Make(6, SeatBit(own), {0x09, 0, 0, 0});
  offer[100] = 10;
  Send(rig, offer);
}

// A watcher logs in, and the server describes the hand in progress: the dealer and dice, the four profiles
// (the watched user at `own`), and every seat's tiles.
void WatchJoin(Rig& rig, int own) {
  Send(rig, Make(41, SeatBit(own + 2), {7, 9, 0x26, 0x25}));
  for (int s = 0; s < 4; ++s)
    Send(rig, Profile(SeatBit(s), kNames[s], s % 2 ? "w4" : "m5", s == own ? kWatchedUser : 200 + s));
  for (int s = 0; s < 4; ++s) {
    Frame f = Make(40, SeatBit(s), {0, 60, 0, 20});
    f[7] = static_cast<std::uint8_t>(s + 1);  // discards so far
    std::size_t at = 16;
    auto pair = [&](int kind, int tile) {
      f[at++] = static_cast<std::uint8_t>(kind);
      f[at++] = static_cast<std::uint8_t>(tile);
    };
    if (s == 1) {
      for (int k = 0; k < 3; ++k) pair(0x20, 0x15);  // a pung of red dragons, laid aside
      for (int k = 0; k < 3; ++k) pair(0x20, 0x47);
    }
    for (int k = 0; k < (s == 1 ? 7 : 13); ++k) pair(0x10, 0x41 + k % 9 + 0x40 * (k % 2));
    Send(rig, f);
  }
}

void WatchTurns(Rig& rig, int own) {
  for (int k = 0; k < 2; ++k) {
    const int seat = SeatBit(own + k);
    Send(rig, Make(5, seat, {0, 0, 0, 0x33}));
    Send(rig, Make(2, seat, {0, 0, 0, 0x81 + k}));
  }
}

// The client just started, before the login request: one snapshot per launch and screen.
const Snapshot& Started(Rig& rig, std::uint8_t setup) {
  auto& start = rig.saved[(setup & (kWatch | kSmallScreen)) | 0x100];
  if (!start) {
    rig.Restore(rig.fresh);
    if (setup & kSmallScreen) {
      rig.fake.screen.width = 800;
      rig.fake.screen.height = 600;
    }
    shell::Startup(rig.client, (setup & kWatch) ? "w$k$127.0.0.1$1$Room$77" : "p$k$127.0.0.1$1$Room$");
    start = std::make_unique<Snapshot>();
    rig.Save(*start);
  }
  return *start;
}

// The set-up byte's table flags on a started client; then the connect stage sends the login request.
void SendLogin(Rig& rig, std::uint8_t setup) {
  if (rig.client.ended) return;
  rig.client.table.custom[0].Seat = static_cast<std::uint8_t>(SeatBit(setup & 3));
  rig.client.items.plugin = (setup & kItems) ? &rig.plugin : nullptr;
  rig.client.shell.TableActive = (setup & kActive) != 0;
  rig.fake.clock.Advance(200);
}

int StageOf(std::uint8_t setup) {
  return (setup >> 2) & 3;
}

// The snapshot an input with this set-up byte starts from, played the first time it is asked for.
const Snapshot& PointOf(Rig& rig, std::uint8_t setup) {
  const int stage = StageOf(setup);
  if (stage == 0) return Started(rig, setup);
  auto& point = rig.saved[setup & (kWatch | kSmallScreen | kItems | 0x0C | 0x03)];
  if (!point) {
    const int own = setup & 3;
    rig.Restore(Started(rig, setup));
    SendLogin(rig, static_cast<std::uint8_t>(setup & (kWatch | kSmallScreen | kItems | 0x03)));
    if (setup & kWatch) {
      Send(rig, Make(18, 0, {0, 5, 0, 1}));
      if (stage >= 2) WatchJoin(rig, own);
      if (stage >= 3) WatchTurns(rig, own);
    } else {
      PlaySeating(rig, own);
      if (stage >= 2) PlayDeal(rig, own);
      if (stage >= 3) PlayPungOffer(rig, own);
    }
    if (std::getenv("QIMBO_FUZZ_SHOW_START") != nullptr) {
      const model::TableState& t = rig.client.table;
      std::fprintf(stderr, "start %02x: ended %d seat %d hands %d %d %d %d, own tiles from %d\n", setup,
                   rig.client.ended, t.custom[0].Seat, t.custom[0].handCount, t.custom[1].handCount,
                   t.custom[2].handCount, t.custom[3].handCount, t.custom[0].handStart);
    }
    point = std::make_unique<Snapshot>();
    rig.Save(*point);
  }
  return *point;
}

void StartFrom(Rig& rig, std::uint8_t setup) {
  rig.Restore(PointOf(rig, setup));
  if (StageOf(setup) == 0) SendLogin(rig, setup);
}

void Run(Rig& rig, const std::uint8_t* data, std::size_t size) {
  StartFrom(rig, data[0]);
  Client& client = rig.client;
  testing::FakeClock& clock = rig.fake.clock;

  static constexpr std::uint32_t kHallMessages[] = {22, 771, 1024, 1125, 1126, 274, 0};
  std::size_t at = 1;
  while (at < size && !client.ended) {
    const std::uint8_t tag = data[at++];
    if (tag == 255) {
      if (at >= size) break;
      shell::OnHallMessage(client, kHallMessages[data[at++] % std::size(kHallMessages)]);
      clock.Advance(50);
    } else if (tag == 254) {
      const std::size_t n = size - at < kFrameSize ? size - at : kFrameSize;
      rig.fake.socket.Deliver(std::vector<std::uint8_t>(data + at, data + at + n));
      at += n;
      clock.Advance(100);
    } else if (tag == 253) {
      if (at >= size) break;
      clock.Advance(250 * (1 + data[at++] % 32));
    } else if (tag == 252) {
      if (rig.fake.socket.state != platform::kSocketClosed) rig.fake.socket.PeerCloses();
      clock.Advance(50);
    } else {
      const std::size_t want = static_cast<std::size_t>(tag) * 4 + 1;
      const std::size_t n = want < size - at ? want : size - at;
      rig.fake.socket.Deliver(std::vector<std::uint8_t>(data + at, data + at + n));
      at += n;
      clock.Advance(50 * static_cast<long long>(1 + (n % 7)));
    }
  }
  // Let every frame in the ring be handled.
  for (int i = 0; i < 130 && !client.ended && client.link.ReceiveRing.Unread() >= kFrameSize; ++i)
    clock.Advance(100);
}

// Back to the starting point once more, so that what the input allocated is freed within the input: the leak
// check then sees an input leak only when the client really loses memory.
void Tidy(Rig& rig, std::uint8_t setup) {
  rig.Restore(PointOf(rig, setup));
}

// What a run leaves behind that shows whether two runs of one input went the same way.
std::string Traces(const Rig& rig) {
  std::string out = rig.client.scene.ToJson();
  for (const auto& block : rig.fake.socket.sent) out.append(block.begin(), block.end());
  out += std::to_string(rig.fake.clock.NowMs()) + "/" + std::to_string(rig.fake.sound.voices.size()) + "/" +
         std::to_string(rig.fake.sound.effects.size()) + "/" +
         std::to_string(rig.fake.messageBox.shown.size());
  return out;
}

}  // namespace

// The client's state is large and every input copies it twice; a smaller quarantine of freed memory keeps the
// run's memory flat (use after free is still found within the last 32 MB freed).
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Rig& rig = TheRig();
  static const bool twice = std::getenv("QIMBO_FUZZ_TWICE") != nullptr;
  Run(rig, data, size);
  if (twice) {
    const std::string first = Traces(rig);
    Run(rig, data, size);
    if (Traces(rig) != first) {
      std::fprintf(stderr, "the same input ran two different ways\n");
      std::abort();
    }
  }
  Tidy(rig, data[0]);
  return 0;
}
