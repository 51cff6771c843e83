#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/services.h"
#include "scene/scene.h"
#include "state/action_state.h"
#include "state/aids_state.h"
#include "state/chat_state.h"
#include "state/game_state.h"
#include "state/heartbeat.h"
#include "state/item_state.h"
#include "state/link_state.h"
#include "state/loop_state.h"
#include "state/pictures.h"
#include "state/record_state.h"
#include "state/result_state.h"
#include "state/shell_state.h"
#include "state/sound_state.h"
#include "state/table_state.h"
#include "state/view_state.h"

namespace qimbo {

// The whole client: every state record of the running game, grouped by subsystem, and the platform services
// it works through. A test builds one with fake services, feeds it frames and clicks, advances time and looks
// inside.
struct Client {
  Client(platform::Services& services, std::string gameFolder);
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  platform::Services& platform;
  std::string gameFolder;

  shell::ShellState shell;
  shell::LoopState loop;
  net::LinkState link;
  net::RecordState record;
  model::TableState table;
  items::ItemState items;
  sound::SoundState sound;
  scene::Scene scene;
  table::PictureTables pictures;
  table::ViewState view;
  commands::GameState game;
  actions::ActionState actions;
  results::ResultState results;
  chat::ChatState chat;
  aids::AidsState aids;

  std::unique_ptr<shell::Heartbeat> TimerBong;        // 50 ms heartbeat, asleep while ticks only count
  std::unique_ptr<platform::Timer> TimerKeepAlive;    // 5 s keep-alive while waiting between hands
  std::unique_ptr<platform::Timer> reconnectStart;    // 1 ms, once: hands over to the attempt timer
  std::unique_ptr<platform::Timer> reconnectAttempt;  // 3 s between reconnect attempts
  std::unique_ptr<platform::Timer> TimerChat;         // 800 ms, once: the Enter key may send again
  std::array<std::unique_ptr<platform::Timer>, 4> tmrFadeIn;  // the speech bubbles' fades, by table position
  std::unique_ptr<platform::Timer> TimerShuffle;  // 300 ms: the seat-change caption's growing dots

  bool ended = false;  // the program has ended; nothing runs any more
};

// Ends the program at once: timers stop and the platform ends the process. The ordinary ends (the player
// leaves, the hall has gone away) exit with status 0; an end forced by a fault says why on standard error and
// exits with status 1.
void EndProgram(Client& c, const std::string& why = {});
void EndProgramOnFault(Client& c, const std::string& why);

}  // namespace qimbo
