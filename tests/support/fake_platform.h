#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/item_plugin.h"
#include "platform/manual_clock.h"
#include "platform/services.h"

namespace qimbo::testing {

// A clock whose time moves only when the test advances it; due timers fire in order of their due time.
class FakeClock : public platform::ManualClock {
 public:
  int SecondsOfDay() const override { return secondsOfDay; }
  std::string LocalStamp() const override { return localStamp; }
  // A pause inside a handler is a step of the test's own: the edges run around it as around Advance.
  void WaitSeconds(double seconds) override { Advance(Ms(seconds)); }

  // Moves time forward by `ms`, firing every timer that falls due on the way (also from nested waits).
  // Whatever a test does between two calls of Advance is one event: its edges run when Advance starts (after)
  // and ends (before the next one), and around every timer's tick.
  void Advance(long long ms) {
    After();
    RunTo(NowMs() + ms);
    Before();
  }

  int secondsOfDay = 9 * 3600 + 5 * 60 + 7;  // 9:05:07 on the table's clock
  std::string localStamp = "20270101-090507";
};

// A socket that records what was sent and lets the test connect it, deliver bytes and close it.
class FakeSocket : public platform::Socket {
 public:
  int State() const override { return state; }
  void SetRemote(const std::string& h, int p) override {
    host = h;
    port = p;
  }
  void Connect() override {
    ++connects;
    state = connectRefused    ? platform::kSocketError
            : connectSucceeds ? platform::kSocketConnected
                              : platform::kSocketConnecting;
  }
  void Close() override {
    state = platform::kSocketClosed;
    ++closes;
    heldBack.clear();  // what the connection had not handed over is gone with it
  }
  void Send(std::span<const std::uint8_t> block) override {
    sent.emplace_back(block.begin(), block.end());
    sentOn.push_back(connects);
  }
  void SetHandlers(DataHandler d, CloseHandler cl) override {
    onData = std::move(d);
    onClose = std::move(cl);
  }

  void ResumeReading() override {
    ++resumes;
    if (heldBack.empty()) return;
    std::vector<std::uint8_t> again;
    again.swap(heldBack);
    Deliver(again);
  }

  // Offers the bytes to the client, after whatever it had not taken yet; what it does not take stays here,
  // as it would in the socket and the network.
  void Deliver(const std::vector<std::uint8_t>& bytes) {
    heldBack.insert(heldBack.end(), bytes.begin(), bytes.end());
    if (heldBack.empty()) return;
    std::vector<std::uint8_t> offered;
    offered.swap(heldBack);
    const int connection = closes;
    const std::size_t taken = onData(offered);
    if (closes != connection) return;  // closed meanwhile: the rest went with the connection
    heldBack.insert(heldBack.begin(), offered.begin() + static_cast<std::ptrdiff_t>(taken), offered.end());
  }
  void PeerCloses() {
    state = platform::kSocketClosed;
    ++closes;
    heldBack.clear();
    onClose();
  }
  // The frames sent so far whose command byte (3) is `command`.
  std::vector<std::vector<std::uint8_t>> SentWithCommand(int command) const;

  int state = platform::kSocketClosed;
  bool connectSucceeds = true;
  bool connectRefused = false;  // nothing listens there: the connection fails at once
  int connects = 0;
  int resumes = 0;
  int closes = 0;
  std::vector<std::uint8_t> heldBack;  // arrived but not yet taken by the client
  std::string host;
  int port = 0;
  std::vector<std::vector<std::uint8_t>> sent;
  std::vector<int> sentOn;  // for each block sent, the connection (by the count of connects) it went on
  DataHandler onData;
  CloseHandler onClose;
};

struct HallMessage {
  std::string title;
  std::uint32_t message, wParam, lParam;
};

class FakeHallLink : public platform::HallLink {
 public:
  bool Find(const std::string& title) override { return present && title == hallTitle; }
  bool Post(const std::string& title, std::uint32_t m, std::uint32_t w, std::uint32_t l) override {
    if (!Find(title)) return false;
    posted.push_back({title, m, w, l});
    return true;
  }
  void SetMessageHandler(MessageHandler h) override { handler = std::move(h); }
  void SetClosedHandler(ClosedHandler h) override { closedHandler = std::move(h); }
  std::string SetupFault() const override { return setupFault; }

  // The messages posted with this number (restore and minimise are 274 with their wParam).
  int Count(std::uint32_t message, std::uint32_t wParam = 0) const;

  bool present = true;
  std::string hallTitle = "Selvane";
  std::vector<HallMessage> posted;
  MessageHandler handler;
  ClosedHandler closedHandler;
  std::string setupFault;
};

class FakeMessageBox : public platform::MessageBox {
 public:
  void Show(const std::string& title, const std::string& text) override { shown.push_back({title, text}); }
  std::vector<std::pair<std::string, std::string>> shown;
};

class FakeProcess : public platform::Process {
 public:
  bool AcquireSingleInstance() override { return !otherInstance; }
  void EndProgram(int s, const std::string& w) override {
    ++ended;
    status = s;
    why = w;
  }
  void Warn(const std::string& line) override { warnings.push_back(line); }
  bool otherInstance = false;
  int ended = 0;
  int status = 0;   // of the last end
  std::string why;  // said on standard error at the last end
  std::vector<std::string> warnings;
};

class FakeScreen : public platform::Screen {
 public:
  int WidthPx() const override { return width; }
  int HeightPx() const override { return height; }
  int width = 1024, height = 768;
};

class FakeSound : public platform::SoundOutput {
 public:
  bool Open() override { return opens; }
  void PlayEffect(const std::string& file, bool loop) override { effects.push_back({file, loop}); }
  void StopEffect() override { ++stops; }
  void SetEffectVolume(int v) override { volumes.push_back(v); }
  void PlayVoice(const std::string& file, int position, int volume) override {
    voices.push_back({file, position});
    voiceVolumes.push_back(volume);
  }
  void StopAll() override { ++stopAlls; }
  int CountEffect(const std::string& suffix) const;

  bool opens = true;
  std::vector<std::pair<std::string, bool>> effects;
  std::vector<std::pair<std::string, int>> voices;
  std::vector<int> voiceVolumes;  // hundredths of a decibel, one per voice
  std::vector<int> volumes;
  int stops = 0;
  int stopAlls = 0;
};

// Records every call of the item component.
class FakeItemPlugin : public platform::ItemPlugin {
 public:
  bool Initdll(const std::string& name, const std::string&, int sizeMode, int gameId) override {
    inits.push_back({name, sizeMode, gameId});
    return initResult;
  }
  bool GetBaoInfo(platform::ChestInfo& out) override {
    out = chests;
    return pickChest;
  }
  // The queued requests, or as many as `claimed` says when it is set (a component that miscounts).
  int CheckSendBuff() override { return claimed ? *claimed : static_cast<int>(requests.size()); }
  void GetSendBuff(platform::ItemRequest& out) override {
    out = {};
    if (requests.empty()) return;
    out = requests.front();
    requests.erase(requests.begin());
  }
  void Rec_MSG(std::array<std::uint8_t, 272>& frame) override { received.push_back(frame); }
  // Answers with `scoreAnswers` in turn (the last one again once they run out), and `scoreInfo` with 1.
  int GetScoreInfo(platform::ItemScoreInfo& out) override;
  void ShowGif(int which, bool visible) override { gifs.push_back({which, visible}); }
  void InitShowNext(bool handStarting) override { showNexts.push_back(handStarting); }
  void InitShowEnd() override { ++showEnds; }
  bool SetUserinfo(const platform::ItemUser&) override { return true; }
  void ClearUser(int position) override { clearedUsers.push_back(position); }
  void rec_state(int kind, bool state, std::optional<int>) override { states.push_back({kind, state}); }
  void Ainit(const std::string&) override {}
  void setbankstate(int state) override { bankStates.push_back(state); }
  void SetKeyDown(int key) override { keys.push_back(key); }
  void FixBuffPos() override {}
  void UpdataMyProp(bool) override { ++propUpdates; }
  void InitExit(int how) override { exits.push_back(how); }

  struct Init {
    std::string name;
    int sizeMode, gameId;
  };
  std::vector<Init> inits;
  bool initResult = true;
  bool pickChest = false;  // GetBaoInfo's answer: the player picks chests
  platform::ChestInfo chests;
  std::vector<platform::ItemRequest> requests;
  std::optional<int> claimed;
  std::vector<std::pair<int, bool>> gifs;
  std::vector<std::array<std::uint8_t, 272>> received;
  std::vector<std::pair<int, bool>> states;
  int showEnds = 0;     // InitShowEnd calls
  int propUpdates = 0;  // UpdataMyProp calls
  std::vector<bool> showNexts;
  std::vector<int> scoreAnswers = {0};
  int scoreAsks = 0;
  platform::ItemScoreInfo scoreInfo;
  std::vector<int> keys, exits, clearedUsers, bankStates;
};

// Hands out one item component; counts what it is asked.
class FakeItemPluginLoader : public platform::ItemPluginLoader {
 public:
  explicit FakeItemPluginLoader(platform::ItemPlugin* p) : plugin(p) {}
  platform::ItemPlugin* Create(const platform::ItemInit&) override {
    ++creates;
    return plugin;
  }
  void Release() override { ++releases; }
  platform::ItemPlugin* plugin;
  int creates = 0, releases = 0;
};

// The data folder in memory. A test can make writes fail after a number of bytes (a full disk), fail the
// sync or the rename, and look at every file, finished or not.
class FakeFiles : public platform::DataFiles {
 public:
  std::optional<std::string> Read(std::string_view name) override;
  std::unique_ptr<platform::FileWriter> Create(std::string_view name) override;
  bool Rename(std::string_view from, std::string_view to) override;
  bool Remove(std::string_view name) override;
  std::vector<std::string> List(std::string_view folder) override;
  bool MakeFolder(std::string_view) override { return !folderFails; }

  bool Has(const std::string& name) const { return files.count(name) != 0; }

  std::map<std::string, std::string, std::less<>> files;
  long long writeLimit = -1;  // bytes the disk still takes across all writes; -1 unlimited
  bool syncFails = false;
  bool renameFails = false;
  bool folderFails = false;
};

// A web panel that records the pages it was asked for; the test answers with Complete or Fail.
class FakeWebPanel : public platform::WebPanel {
 public:
  void Navigate(const std::string& address) override { pages.push_back(address); }
  void SetHandlers(Handler complete, Handler error) override {
    onComplete = std::move(complete);
    onError = std::move(error);
  }
  void Complete() const { onComplete(); }
  void Fail() const { onError(); }

  std::vector<std::string> pages;
  Handler onComplete, onError;
};

// Records what the table asked of the desktop.
class FakeWindowSystem : public platform::WindowSystem {
 public:
  void StartSystemMove() override { ++moves; }
  void OpenWebAddress(const std::string& address) override { opened.push_back(address); }

  int moves = 0;
  std::vector<std::string> opened;
};

// All fakes together, as the core's services.
struct FakePlatform {
  FakeClock clock;
  FakeSocket socket;
  FakeHallLink hall;
  FakeMessageBox messageBox;
  FakeProcess process;
  FakeScreen screen;
  FakeSound sound;
  FakeFiles files;
  FakeWindowSystem windows;
  FakeWebPanel webPanel1, webPanel2;
  platform::Services services{clock, socket, hall,    messageBox, process,  screen,
                              sound, files,  windows, webPanel1,  webPanel2};
};

}  // namespace qimbo::testing
