#include "desktop/replay_table.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "actions/robot_mode.h"
#include "desktop/control_input.h"
#include "desktop/core_events.h"
#include "desktop/data_files.h"
#include "desktop/diagnostics.h"
#include "desktop/folders.h"
#include "desktop/main_form.h"
#include "desktop/message_box.h"
#include "desktop/picture_store.h"
#include "desktop/web_panel.h"
#include "desktop/window_system.h"
#include "net/transport.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "state/client.h"
#include "state/heartbeat.h"

namespace qimbo::desktop {

int RecordClock::SecondsOfDay() const {
  return QTime::currentTime().msecsSinceStartOfDay() / 1000;
}

std::string RecordClock::LocalStamp() const {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
}

void RecordClock::WaitSeconds(double seconds) {
  if (speed <= 0) {
    ManualClock::WaitSeconds(seconds);
    return;
  }
  // The window keeps drawing meanwhile, but the player's clicks and keys wait for the pause's end: the
  // replay's controls never pull the table away from under a handler that is still running.
  const long long from = NowMs();
  const long long end = from + Ms(seconds);
  const int pace = speed;
  QElapsedTimer wall;
  wall.start();
  while (NowMs() < end) {
    const long long left = (end - NowMs() + pace - 1) / pace;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::clamp(left, 1LL, 16LL)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    RunTo(std::min(end, from + wall.elapsed() * pace));
    if (showDuringPause) showDuringPause();
  }
}

void RecordClock::SleepSeconds(double seconds) {
  // Nothing happens on the table while it sleeps, not even drawing: as at the live table.
  if (speed > 0) QThread::msleep(static_cast<unsigned long>(Ms(seconds) / speed));
  ManualClock::SleepSeconds(seconds);
}

namespace {

constexpr long long kHeartbeatMs = 50;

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

}  // namespace

int NumberField(const net::GameRecord& r, const char* key, int fallback) {
  try {
    return std::stoi(r.Field(key));
  } catch (...) {
    return fallback;
  }
}

// Everything one table needs, in the order it is built (and the reverse of the order it goes).
struct ReplayTable::Parts {
  Parts(const net::GameRecord& record, PictureStore& pictures, const QString& dataFolder,
        const QString& dumpFolder, const CoreInput& input)
      : screen(NumberField(record, "ScreenWidth", 1024), NumberField(record, "ScreenHeight", 768)),
        sound(record.Field("SoundOn") == "1"),
        files(dataFolder.toStdString()),
        web1(events, WebViewModulePath()),
        web2(events, WebViewModulePath()),
        services{clock, socket, hall, messageBox, process, screen, sound, files, windows, web1, web2},
        client(services, GameFolder().toStdString()),
        form(client, events, pictures, input),
        diagnostics(client, form, dataFolder) {
    client.sound.builtFolder = BuiltSoundsFolder().toStdString();
    messageBox.SetParent(&form);
    windows.SetWindow(&form);
    form.SetWebPanels(&web1, &web2);
    diagnostics.SetFolder(dumpFolder);
  }

  CoreEvents events;
  RecordClock clock;
  NoSocket socket;
  SilentHall hall;
  DesktopMessageBox messageBox;
  ReplayProcess process;
  RecordedScreen screen;
  NoSound sound;
  LocalDataFiles files;
  DesktopWindowSystem windows;
  QtWebPanel web1, web2;
  platform::Services services;
  Client client;
  MainForm form;
  Diagnostics diagnostics;
};

ReplayTable::ReplayTable(const net::GameRecord& record, PictureStore& pictures, const QString& dataFolder,
                         const QString& dumpFolder, const CoreInput& input)
    : record_(record), parts_(std::make_unique<Parts>(record, pictures, dataFolder, dumpFolder, input)) {
  Client& client = parts_->client;
  shell::Startup(client, LaunchOf(record));
  if (record.Field("RobotMode") == "1") actions::SeatRobotFromStart(client);
  tickBase_ = client.TimerBong->Ticks() + 1;
  HoldForNext();
}

void ReplayTable::HoldForNext() {
  if (!record_.hasTicks) return;
  long long last = shell::Heartbeat::kForever;
  for (std::size_t i = next_; i < record_.frames.size(); ++i) {
    if (record_.frames[i].kind == net::RecordedKind::Dispatched) {
      last = tickBase_ + record_.frames[i].tick - 1;
      break;
    }
  }
  parts_->client.TimerBong->HoldAfter(last);
}

ReplayTable::~ReplayTable() = default;

RecordClock& ReplayTable::Clock() {
  return parts_->clock;
}
Client& ReplayTable::GetClient() {
  return parts_->client;
}
MainForm& ReplayTable::Form() {
  return parts_->form;
}
Diagnostics& ReplayTable::Dumps() {
  return parts_->diagnostics;
}

long long ReplayTable::NextFrameMs() const {
  for (std::size_t i = next_; i < record_.frames.size(); ++i) {
    if (record_.frames[i].kind == net::RecordedKind::Dispatched) return record_.frames[i].ms;
  }
  return -1;
}

void ReplayTable::RunTo(long long ms) {
  if (!parts_->client.ended) parts_->clock.RunTo(ms);
}

bool ReplayTable::FeedNext() {
  Client& client = parts_->client;
  while (next_ < record_.frames.size() && record_.frames[next_].kind != net::RecordedKind::Dispatched)
    ++next_;
  if (next_ >= record_.frames.size() || client.ended) return false;
  HoldForNext();  // a bug report's moment may have held the heartbeat sooner
  const net::RecordedFrame& f = record_.frames[next_];
  RecordClock& clock = parts_->clock;
  shell::Heartbeat& beat = *client.TimerBong;
  const long long tick = tickBase_ + f.tick;
  const auto nextTickMs = [&] { return std::max(clock.NowMs(), client.loop.beat.lastTick + kHeartbeatMs); };
  // The table's own clock work up to the moment the frame was handled.
  clock.RunTo(f.ms);
  if (record_.hasTicks) {
    // The live table had run more ticks by then than the record's milliseconds give here (a pause of a
    // handler that took longer here): the rest run now, each on its own time.
    for (long long guard = 2 * (tick - beat.Ticks()) + 4;
         guard > 0 && beat.Ticks() < tick - 1 && client.loop.beat.on && !client.ended; --guard) {
      clock.RunTo(nextTickMs());
      clock.Event([] {});  // the ticks that only count are counted at an event's edge
    }
  }
  if (client.ended) return false;
  ++next_;
  ++fed_;
  bool handed = false;
  if (record_.hasTicks && beat.Ticks() == tick - 1 && client.loop.beat.on) {
    // Inside the next tick, through the receive stage, as the live table had it.
    client.link.handedOver = f.bytes;
    beat.HoldAfter(tick);
    for (int i = 0; i < 4 && client.link.handedOver && client.loop.beat.on && !client.ended; ++i)
      clock.RunTo(nextTickMs());
    handed = !client.link.handedOver;
  }
  if (!handed && !client.ended) {
    // No tick to hand it over in (a record without ticks, or a table that went another way): the frame goes
    // in as the receive stage hands it over, inside a tick of its own. The heartbeat is off and no tick
    // runs while a handler pauses, exactly as at the live table.
    client.link.handedOver.reset();
    clock.Event([&client, &f] {
      client.link.ReceiveRing.Reset();
      client.link.ReceiveRing.PushFrame(f.bytes);
      net::DecodeFrame(client);
      client.loop.inTick = true;
      client.loop.bongStoppedInTick = false;
      client.TimerBong->SetEnabled(false);
      shell::DispatchFrame(client);
      client.loop.inTick = false;
      if (!client.ended && !client.loop.bongStoppedInTick) client.TimerBong->SetEnabled(true);
    });
  }
  HoldForNext();
  return true;
}

void ReplayTable::Settle() {
  Client& client = parts_->client;
  shell::Heartbeat& beat = *client.TimerBong;
  long long last = shell::Heartbeat::kForever;  // the tick before the next dispatched frame's
  for (std::size_t i = next_; i < record_.frames.size(); ++i) {
    if (record_.frames[i].kind == net::RecordedKind::Dispatched) {
      last = tickBase_ + record_.frames[i].tick - 1;
      break;
    }
  }
  for (std::size_t i = next_; i < record_.frames.size(); ++i) {
    const net::RecordedFrame& f = record_.frames[i];
    if (f.kind == net::RecordedKind::Dispatched) break;
    if (!record_.hasTicks) {
      RunTo(f.ms);
      continue;
    }
    // Exactly the ticks the live table had run by then, and no more: a bug report's moment falls between
    // two ticks, and the countdowns and the blink stand as they stood.
    const long long ticks = std::min(tickBase_ + f.tick, last);
    beat.HoldAfter(ticks);
    RunTo(f.ms);
    for (long long guard = 2 * (ticks - beat.Ticks()) + 4;
         guard > 0 && beat.Ticks() < ticks && client.loop.beat.on && !client.ended; --guard) {
      RunTo(std::max(parts_->clock.NowMs(), client.loop.beat.lastTick + kHeartbeatMs));
      parts_->clock.Event([] {});
    }
  }
}

}  // namespace qimbo::desktop
