#include "desktop/replay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>

#include "actions/robot_mode.h"
#include "commands/dispatcher.h"
#include "desktop/core_events.h"
#include "desktop/data_files.h"
#include "desktop/diagnostics.h"
#include "desktop/folders.h"
#include "desktop/main_form.h"
#include "desktop/message_box.h"
#include "desktop/picture_store.h"
#include "desktop/qt_clock.h"
#include "desktop/web_panel.h"
#include "desktop/window_system.h"
#include "net/game_record.h"
#include "net/transport.h"
#include "shell/client.h"
#include "shell/startup.h"

#ifndef QIMBO_VERSION
#define QIMBO_VERSION "unknown"
#endif

namespace qimbo::desktop {

namespace {

// A replay's clock: the table's timers exist but never run (no event loop turns), and the pauses of a hand
// cost nothing, so the table after a frame is what the frames up to it make of it.
class ReplayClock : public platform::Clock {
 public:
  explicit ReplayClock(CoreEvents& events) : clock_(events) {}
  long long NowMs() const override { return clock_.NowMs(); }
  int SecondsOfDay() const override { return clock_.SecondsOfDay(); }
  std::string LocalStamp() const override { return clock_.LocalStamp(); }
  std::unique_ptr<platform::Timer> CreateTimer(int intervalMs, std::function<void()> onTick) override {
    return clock_.CreateTimer(intervalMs, std::move(onTick));
  }
  void WaitSeconds(double) override {}
  void SleepSeconds(double) override {}
  void SetEventEdges(platform::EventEdges edges) override { clock_.SetEventEdges(std::move(edges)); }

 private:
  QtClock clock_;
};

// No server: the link never connects and whatever the table would send goes nowhere.
class NoSocket : public platform::Socket {
 public:
  int State() const override { return 0; }
  void SetRemote(const std::string&, int) override {}
  void Connect() override {}
  void Close() override {}
  void Send(std::span<const std::uint8_t>) override {}
  void SetHandlers(DataHandler, CloseHandler) override {}
  void ResumeReading() override {}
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
  ReplayClock clock(events);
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
    // Through the receive ring and the decoder, as the frame came in: the decoder keeps the seat names and
    // chat texts the handlers read.
    client.link.ReceiveRing.Reset();
    client.link.ReceiveRing.PushFrame(f.bytes);
    net::DecodeFrame(client);
    commands::DispatchCommand(client, client.link.info);
    ++fed;
  }
  form.SyncFromScene();
  return diagnostics.Dump() ? 0 : 1;
}

}  // namespace qimbo::desktop
