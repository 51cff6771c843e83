#include "desktop/replay.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actions/robot_mode.h"
#include "desktop/core_events.h"
#include "desktop/data_files.h"
#include "desktop/diagnostics.h"
#include "desktop/folders.h"
#include "desktop/main_form.h"
#include "desktop/message_box.h"
#include "desktop/picture_store.h"
#include "desktop/web_panel.h"
#include "desktop/window_system.h"
#include "net/game_record.h"
#include "net/transport.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "state/client.h"

#ifndef QIMBO_VERSION
#define QIMBO_VERSION "unknown"
#endif

namespace qimbo::desktop {

namespace {

// A replay's clock: time is the record's, not the wall's. The table's timers fire as they would have between
// the recorded frames, and a pause moves the record's time on at once, so a whole game replays in a moment.
class RecordClock : public platform::Clock {
 public:
  long long NowMs() const override { return now_; }
  int SecondsOfDay() const override { return QTime::currentTime().msecsSinceStartOfDay() / 1000; }
  std::string LocalStamp() const override {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  }
  std::unique_ptr<platform::Timer> CreateTimer(int intervalMs, std::function<void()> onTick) override {
    auto data = std::make_shared<TimerData>();
    data->interval = intervalMs;
    data->onTick = std::move(onTick);
    timers_.push_back(data);
    return std::make_unique<RecordTimer>(data, *this);
  }
  void WaitSeconds(double seconds) override { RunTo(now_ + std::llround(seconds * 1000)); }
  void SleepSeconds(double seconds) override {
    const long long from = now_;
    now_ += std::llround(seconds * 1000);
    if (edges_.blocked) edges_.blocked(from, now_);
  }
  void SetEventEdges(platform::EventEdges edges) override { edges_ = std::move(edges); }

  // Fires every timer due up to `ms` in the order they fall due, then stands at `ms`.
  void RunTo(long long ms) {
    for (;;) {
      std::shared_ptr<TimerData> next;
      for (const auto& t : timers_) {
        if (t->alive && t->enabled && t->running != t->starts && t->due <= ms &&
            (!next || t->due < next->due))
          next = t;
      }
      if (!next) break;
      now_ = std::max(now_, next->due);
      next->due = now_ + next->interval;  // re-armed before the tick, as a form timer is
      const int outer = next->running;
      next->running = next->starts;
      Event(next->onTick);
      next->running = outer;
    }
    now_ = std::max(now_, ms);
  }
  // One event of the program (a tick, a frame), between its edges.
  void Event(const std::function<void()>& run) const {
    if (edges_.before) edges_.before();
    run();
    if (edges_.after) edges_.after();
  }

 private:
  struct TimerData {
    int interval = 0;
    bool enabled = false;
    long long due = 0;
    std::function<void()> onTick;
    bool alive = true;
    // A timer never fires inside its own handler unless the handler started it afresh.
    int starts = 0;
    int running = -1;
  };
  class RecordTimer : public platform::Timer {
   public:
    RecordTimer(std::shared_ptr<TimerData> data, const RecordClock& clock)
        : data_(std::move(data)), clock_(clock) {}
    ~RecordTimer() override { data_->alive = false; }
    void SetEnabled(bool on) override {
      data_->enabled = on;
      if (!on) return;
      data_->due = clock_.NowMs() + data_->interval;
      ++data_->starts;
    }
    bool Enabled() const override { return data_->enabled; }
    void SetInterval(int ms) override {
      data_->interval = ms;
      if (data_->enabled) data_->due = clock_.NowMs() + ms;
    }
    int Interval() const override { return data_->interval; }

   private:
    std::shared_ptr<TimerData> data_;
    const RecordClock& clock_;
  };

  long long now_ = 0;
  std::vector<std::shared_ptr<TimerData>> timers_;
  platform::EventEdges edges_;
};

// No server: the link never connects and whatever the table would send goes nowhere.
class NoSocket : public platform::Socket {
 public:
  int State() const override { return state_; }
  void SetRemote(const std::string&, int) override {}
  void Connect() override { state_ = platform::kSocketConnected; }
  void Close() override { state_ = 0; }
  void Send(std::span<const std::uint8_t>) override {}
  void SetHandlers(DataHandler, CloseHandler) override {}
  void ResumeReading() override {}

 private:
  int state_ = 0;
};

// No hall: it is there and hears nothing, so the table never ends for want of it.
class SilentHall : public platform::HallLink {
 public:
  bool Find(const std::string&) override { return true; }
  bool Post(const std::string&, std::uint32_t, std::uint32_t, std::uint32_t) override { return true; }
  void SetMessageHandler(MessageHandler) override {}
};

// Never the one table client of the user, so a replay runs beside a live game; an end the game asks for stops
// the replay where it is.
class ReplayProcess : public platform::Process {
 public:
  bool AcquireSingleInstance() override { return true; }
  void EndProgram(int, const std::string&) override {}
  void Warn(const std::string& line) override { std::fprintf(stderr, "qimbo: %s\n", line.c_str()); }
};

class RecordedScreen : public platform::Screen {
 public:
  RecordedScreen(int w, int h) : w_(w), h_(h) {}
  int WidthPx() const override { return w_; }
  int HeightPx() const override { return h_; }

 private:
  int w_, h_;
};

// The replay makes no sound; the table believes its sound device is as it was in the game.
class NoSound : public platform::SoundOutput {
 public:
  explicit NoSound(bool opens) : opens_(opens) {}
  bool Open() override { return opens_; }
  void PlayEffect(const std::string&, bool) override {}
  void StopEffect() override {}
  void SetEffectVolume(int) override {}
  void PlayVoice(const std::string&, int, int) override {}
  void StopAll() override {}

 private:
  bool opens_;
};

int Refuse(const std::string& line) {
  std::fprintf(stderr, "qimbo: %s\n", line.c_str());
  return 2;
}

int NumberField(const net::GameRecord& r, const char* key, int fallback) {
  try {
    return std::stoi(r.Field(key));
  } catch (...) {
    return fallback;
  }
}

// The launch string the game began with, as far as the record keeps it: no login key, no proxy (the frames
// come from the record, not through one).
std::string LaunchOf(const net::GameRecord& r) {
  const std::string port =
      std::to_string(NumberField(r, "ServerPort", 1) > 0 ? NumberField(r, "ServerPort", 1) : 1);
  std::string s =
      r.Field("PlayerName") + "$$" + r.Field("ServerHost") + "$" + port + "$" + r.Field("LocationText");
  if (r.Field("WatchMode") == "1") return s + "$" + r.Field("watchedUserId");
  return s + "$0$$$$$" + r.Field("HallMode") + "$" + r.Field("HallWindowTitle") + "$" +
         r.Field("WindowCaption") + "$" + r.Field("ItemsEnabled") + "$" + r.Field("ItemGameId") + "$";
}

struct Arguments {
  QString file, out;
  long long at = -1;  // -1: the last frame
  std::string problem;
};

Arguments ReadArguments(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--replay" && hasValue) {
      a.file = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == "--dump" && hasValue) {
      a.out = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == "--at" && hasValue) {
      char* end = nullptr;
      const char* text = argv[++i];
      a.at = std::strtoll(text, &end, 10);
      if (end == text || *end != '\0' || a.at < 0)
        a.problem = "--at takes a frame number from 0: " + std::string(text);
    } else {
      a.problem = "unknown or incomplete replay argument: " + arg;
    }
  }
  if (a.problem.empty() && a.file.isEmpty()) a.problem = "--replay needs a game record";
  if (a.problem.empty() && a.out.isEmpty())
    a.problem = "--replay needs --dump OUT: this build replays a record into a diagnostics dump only";
  return a;
}

}  // namespace

void SetUpRecording(Client& client) {
  client.record.enabled = qEnvironmentVariable("QIMBO_RECORD") != QLatin1String("0");
  client.record.programVersion = QIMBO_VERSION;
}

int ReplayFromArguments(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--replay") != 0) return -1;
  const Arguments args = ReadArguments(argc, argv);
  if (!args.problem.empty()) return Refuse(args.problem);

  QFile file(args.file);
  if (!file.open(QIODevice::ReadOnly))
    return Refuse(args.file.toStdString() + ": " + file.errorString().toStdString());
  if (file.size() > static_cast<qint64>(net::kRecordLargestGame) + 9)
    return Refuse(args.file.toStdString() + ": game record too large");
  const QByteArray bytes = file.readAll();
  const net::GameRecord record = net::ReadGameRecord(std::string_view(bytes.constData(), bytes.size()));
  if (!record.problem.empty()) return Refuse(args.file.toStdString() + ": " + record.problem);
  const long long dispatched = static_cast<long long>(record.DispatchedCount());
  if (args.at > dispatched)
    return Refuse(args.file.toStdString() + ": --at " + std::to_string(args.at) + " but the record holds " +
                  std::to_string(dispatched) + " dispatched frames");
  const long long upTo = args.at < 0 ? dispatched : args.at;

  // The table's own files (the hands' settlement record) go to a folder of the replay's own.
  QTemporaryDir data;
  if (!data.isValid())
    return Refuse("no temporary folder for the replay: " + data.errorString().toStdString());
  CoreEvents events;
  RecordClock clock;
  NoSocket socket;
  SilentHall hall;
  DesktopMessageBox messageBox;
  ReplayProcess process;
  RecordedScreen screen(NumberField(record, "ScreenWidth", 1024), NumberField(record, "ScreenHeight", 768));
  NoSound sound(record.Field("SoundOn") == "1");
  LocalDataFiles files(data.path().toStdString());
  DesktopWindowSystem windows;
  QtWebPanel web1(events, WebViewModulePath()), web2(events, WebViewModulePath());
  platform::Services services{clock, socket, hall,    messageBox, process, screen,
                              sound, files,  windows, web1,       web2};

  Client client(services, GameFolder().toStdString());
  client.sound.builtFolder = BuiltSoundsFolder().toStdString();
  PictureStore pictures(GameFolder());
  MainForm form(client, events, pictures);
  messageBox.SetParent(&form);
  windows.SetWindow(&form);
  form.SetWebPanels(&web1, &web2);
  Diagnostics diagnostics(client, form, data.path());
  diagnostics.SetFolder(args.out);

  shell::Startup(client, LaunchOf(record));
  if (record.Field("RobotMode") == "1") actions::SetRobotMode(client, true);
  long long fed = 0;
  for (const net::RecordedFrame& f : record.frames) {
    if (fed == upTo || client.ended) break;
    if (f.kind != net::RecordedKind::Dispatched) continue;
    // The table's own clock work up to the moment the frame was handled, then the frame itself, through the
    // decoder as it came in: the decoder keeps the seat names and chat texts the handlers read.
    clock.RunTo(f.ms);
    if (client.ended) break;
    clock.Event([&client, &f] {
      client.link.ReceiveRing.Reset();
      client.link.ReceiveRing.PushFrame(f.bytes);
      net::DecodeFrame(client);
      // As the main loop's receive stage hands it over (a chat line is shown first), inside a tick: the
      // heartbeat is off and no tick runs while a handler pauses, exactly as at the live table.
      client.loop.inTick = true;
      client.loop.bongStoppedInTick = false;
      client.TimerBong->SetEnabled(false);
      shell::DispatchFrame(client);
      client.loop.inTick = false;
      if (!client.ended && !client.loop.bongStoppedInTick) client.TimerBong->SetEnabled(true);
    });
    ++fed;
  }
  // Then on to the last thing recorded before the next frame handled: what the table sent meanwhile, or the
  // moment a bug report was asked for, so that the timers stand where they stood then.
  long long seen = 0;
  for (const net::RecordedFrame& f : record.frames) {
    if (f.kind == net::RecordedKind::Dispatched && seen++ == fed) break;
    if (!client.ended) clock.RunTo(f.ms);
  }
  form.SyncFromScene();
  return diagnostics.Dump() ? 0 : 1;
}

}  // namespace qimbo::desktop
