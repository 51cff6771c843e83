#include "shell/main_loop.h"

#include "actions/auto_play.h"
#include "actions/claim_buttons.h"
#include "actions/key_play.h"
#include "aids/aids.h"
#include "chat/chat_display.h"
#include "commands/dispatcher.h"
#include "items/item_flow.h"
#include "net/reconnect.h"
#include "net/transport.h"
#include "scene/scene.h"
#include "shell/hall.h"
#include "shell/session.h"
#include "sound/sound.h"
#include "state/client.h"
#include "state/heartbeat.h"
#include "state/pictures.h"
#include "table/seat_change.h"
#include "table/table_reset.h"

namespace qimbo::shell {

namespace {

constexpr int kConnectTicks = 4;
constexpr int kReceiveTicks = 2;
constexpr int kBlinkTicks = 8;
constexpr int kSecondTicks = 20;
constexpr int kLinkWatchTicks = 40;
constexpr int kClaimWordTicks = 40;
constexpr int kHallSilenceLimit = 4999;

void HideTurnTimer(Client& c) {
  c.scene.SetVisible(c.scene.At("Time_Img"), false);
  c.scene.SetVisible(c.scene.At("Number"), false);
}

// The tile the blink shows off: the last discard while it is one. A claim that names a tile of a hand or a
// meld as the last discard leaves nothing to blink.
int BlinkingSprite(const Client& c) {
  const int last = c.table.LastDiscardSprite;
  return last == c.view.thrownDiscardSprite ? last : -1;
}

void Blink(Client& c) {
  LoopState& loop = c.loop;
  const int current = BlinkingSprite(c);
  const auto sprite = [&](int n) -> scene::Control* {
    return n >= 0 && n < model::kSpriteCount ? &c.scene.At("MJ_Image", n) : nullptr;
  };
  if (loop.blinkPeriodsLeft > 0) {
    --loop.blinkPeriodsLeft;
    if (scene::Control* s = sprite(current)) c.scene.SetVisible(*s, !s->visible);
    if (loop.blinkPrevious != current) {
      if (scene::Control* p = sprite(loop.blinkPrevious)) c.scene.SetVisible(*p, true);
    }
    loop.blinkPrevious = static_cast<std::int16_t>(current);
  } else if (scene::Control* s = sprite(current)) {
    c.scene.SetVisible(*s, true);
  }

  if (loop.chatBlinkCount > 0) {
    const int before = loop.chatBlinkCount--;
    const int pair = before % 2 == 1 ? 3 : 2;  // highlighted, else normal chat picture
    c.scene.SetPicture(c.scene.At("AnNiu", 1), c.pictures.ButtonPictures[pair]);
  }
}

void TurnCountdown(Client& c) {
  model::TableState& t = c.table;
  if (t.Countdown > 0) {
    --t.Countdown;
    ShowCountdownNumber(c, t.Countdown, true);
    return;
  }
  if (t.OwnTurnTimer == model::kFalse) {
    HideTurnTimer(c);
    t.Countdown = t.CountdownReset;
    c.loop.turnCountdown.armed = false;
    return;
  }
  if (t.ClaimUiState < 2) {
    t.ClaimUiState = 3;  // the time is up: clicks on tiles and choices no longer count
    // A player who has handed the table to the robot is not away: robot turns are no time-outs that hide
    // the table.
    if (!c.shell.bossFlag && !c.shell.RobotMode) {
      ++c.loop.ConsecutiveTimeouts;
      if (c.loop.TimeoutsBeforeAutoPlay > 0 && c.loop.ConsecutiveTimeouts >= c.loop.TimeoutsBeforeAutoPlay) {
        // The player seems to be away: hide the table as the boss key does (which also tells the item
        // component of key F1) and let every later turn be played for them at once.
        ApplyBossKey(c, true);
      }
    }
    HideTurnTimer(c);
    t.Countdown = t.CountdownReset;
    c.loop.turnCountdown.armed = false;
    if (c.shell.RobotMode) {
      actions::RobotPlay(c);
    } else {
      actions::AutoPlay(c);
    }
  }
}

void StartCountdown(Client& c) {
  model::TableState& t = c.table;
  if (t.Countdown > 0) {
    --t.Countdown;
    ShowCountdownNumber(c, t.Countdown, false);
    return;
  }
  HideTurnTimer(c);
  // Running out does what the start button does: the boards of the hand just ended make way for the next one.
  for (std::string_view board : {"Hero", "Score"}) {
    if (scene::Control* w = c.scene.Find(board, -1, board)) c.scene.SetVisible(*w, false);
  }
  if (!t.TableResetDone) {
    scene::Control& start = c.scene.At("AnNiu", 2);
    c.scene.SetPicture(start, c.pictures.ButtonPictures[6]);
    c.scene.SetEnabled(start, false);
    table::StartReset(c);
  }
  actions::SendReady(c);
  table::StartAnnouncedSeatChange(c);
  c.loop.startCountdown.armed = false;
}

void AnnouncementBubbles(Client& c) {
  for (int p = 1; p <= 3; ++p) {
    scene::Control& bubble = c.scene.At("Speak", p + 2);
    std::int16_t& left = c.loop.bubbleTicks[static_cast<std::size_t>(p - 1)];
    if (!bubble.visible) continue;
    if (left > 0) --left;
    if (left <= 0) c.scene.SetVisible(bubble, false);
  }
}

void ChallengeTimeout(Client& c) {
  LoopState& loop = c.loop;
  if (loop.ChallengeTicks > 0) {
    --loop.ChallengeTicks;
    c.scene.SetText(c.scene.At("Number"), std::to_string(loop.ChallengeTicks * 50 / 1000));
    return;
  }
  HideTurnTimer(c);
  for (int i = 0; i < 3; ++i) {
    scene::Control& option = c.scene.At("operZ", i);
    c.scene.SetVisible(option, false);
    c.scene.SetEnabled(option, false);
  }
  actions::SendChallenge(c, loop.ChallengeOffer == 1 ? 2 : 6, false);  // no answer in time: decline
  loop.ChallengeOffer = 0;
}

void KongVoteTimeout(Client& c) {
  LoopState& loop = c.loop;
  if (loop.KongVoteTicks > 0) {
    --loop.KongVoteTicks;
    c.scene.SetText(c.scene.At("Number"), std::to_string(loop.KongVoteTicks * 50 / 1000));
    return;
  }
  loop.KongVoteOpen = false;
  HideTurnTimer(c);
  c.scene.SetVisible(c.scene.At("imgHuangGang"), false);
  c.scene.SetVisible(c.scene.At("imgBuHuangGang"), false);
  c.table.Countdown = c.table.CountdownReset;
  actions::SendKongVote(c, 2);  // as if the player chose to keep the kong payments
}

void ClaimWordBubble(Client& c) {
  if (c.loop.claimWordTicks < kClaimWordTicks) return;
  if (c.loop.claimWordShown) {
    c.loop.claimWordShown = false;
    c.scene.SetVisible(c.scene.At("Words"), false);
    table::HideClaimWordBubble(c);
  }
  c.loop.claimWordTicks = 0;
}

bool AnnouncementBubbleShown(const Client& c, int p) {
  const scene::Control* bubble = c.scene.Find("Speak", p + 2);
  return bubble != nullptr && bubble->visible;
}

// The blink stage would change something: a discard still blinking, the chat button blinking, or the last
// discard left hidden by an earlier blink.
bool BlinkWouldShow(const Client& c) {
  const LoopState& loop = c.loop;
  if (loop.blinkPeriodsLeft > 0 || loop.chatBlinkCount > 0) return true;
  const int current = BlinkingSprite(c);
  if (current < 0 || current >= model::kSpriteCount) return false;
  const scene::Control* sprite = c.scene.Find("MJ_Image", current);
  return sprite != nullptr && !sprite->visible;
}

// A counter that goes up by one a tick and back to 0 on the tick it reaches `period`: its value after
// `ticks` more ticks, and how many times it went back to 0 meanwhile.
long long Wrap(std::int32_t& counter, long long ticks, int period) {
  if (ticks <= 0) return 0;
  long long wraps = 0;
  long long value = counter;
  if (value + 1 >= period) {  // the first tick already reaches the period
    value = 0;
    --ticks;
    wraps = 1;
  }
  value += ticks;
  wraps += value / period;
  counter = static_cast<std::int32_t>(value % period);
  return wraps;
}

// A counter that only goes up (a stage that is not armed); it stops at the largest value rather than
// overflowing after years.
void Add(std::int32_t& counter, long long ticks) {
  counter = static_cast<std::int32_t>(std::min<long long>(counter + ticks, INT32_MAX));
}

}  // namespace

void DispatchFrame(Client& c) {
  net::LinkState& link = c.link;
  if (link.info.command == 19) {
    // A chat line or a message of the item component: the text is shown (or handed over) before the
    // handler places the speaker.
    if (net::IsItemMessage(link.Msg)) {
      if (c.items.Loaded()) c.items.plugin->Rec_MSG(link.Msg);
    } else {
      chat::ShowChatLine(c, link.info, net::DecodeChatText(link.Msg));
    }
  }
  commands::DispatchCommand(c, link.info);
  // The player's aids follow each frame at once, before the rest of the tick works on the table.
  if (!c.ended) aids::RefreshAids(c);
}

void ReceiveStage(Client& c) {
  HallSilenceCheck(c);
  if (c.ended) return;
  if (net::NextFrameToDispatch(c)) {
    if (c.shell.InGame) c.loop.hallSilence = 0;
    DispatchFrame(c);
  }
  if (c.ended) return;
  net::FrameDispatched(c);
}

long long IdleTicksAhead(const Client& c) {
  if (c.ended) return 0;
  const LoopState& loop = c.loop;
  const bool active = c.shell.TableActive;
  long long idle = Heartbeat::kForever;
  // The first tick that does something is `ticks` ticks from now (1: the next one).
  const auto actsIn = [&](long long ticks) { idle = std::min(idle, std::max(ticks, 1LL) - 1); };
  const auto every = [&](const Stage& s, int period) {
    if (s.armed) actsIn(period - s.ticks);
  };

  // Stages that work on every tick while armed. The send pump too: it sends, or stands down when there is
  // nothing it can send, which it learns from the socket only on its tick.
  if (loop.send.armed || c.link.handedOver) actsIn(1);
  if (active && (loop.ChallengeOffer != 0 || loop.KongVoteOpen)) actsIn(1);
  if (c.items.Loaded() || c.results.SettlementPending) actsIn(1);

  every(loop.connect, kConnectTicks);
  if (BlinkWouldShow(c)) every(loop.blink, kBlinkTicks);
  if (active) {
    every(loop.turnCountdown, kSecondTicks);
    every(loop.startCountdown, kSecondTicks);
    for (int p = 1; p <= 3; ++p) {
      if (AnnouncementBubbleShown(c, p)) actsIn(loop.bubbleTicks[static_cast<std::size_t>(p - 1)]);
    }
  }
  every(loop.linkWatch, kLinkWatchTicks);
  if (loop.claimWordShown) actsIn(kClaimWordTicks - loop.claimWordTicks);

  if (loop.receive.armed) {
    const net::LinkState& link = c.link;
    const long long firstRun = kReceiveTicks - loop.receive.ticks;
    if (link.ReceiveRing.Unread() >= net::kFrameSize || link.readingPaused ||
        (!link.deferPlayerLeft && link.deferredLeaveCount > 0)) {
      actsIn(firstRun);
    } else if (c.shell.InGame) {
      // Every run counts the silence; the run that takes it past the limit gives the table up.
      const long long runs = std::max(1LL, kHallSilenceLimit + 1LL - loop.hallSilence);
      actsIn(std::max(firstRun, 1LL) + kReceiveTicks * (runs - 1));
    }
  }
  return idle;
}

void CountIdleTicks(Client& c, long long ticks) {
  if (ticks <= 0) return;
  LoopState& loop = c.loop;
  Wrap(loop.connect.ticks, ticks, kConnectTicks);
  Add(loop.send.ticks, ticks);
  // Armed, the receive stage runs each time its counter comes round, and during a game counts the silence.
  const long long receiveRuns = Wrap(loop.receive.ticks, ticks, kReceiveTicks);
  if (loop.receive.armed && c.shell.InGame) {
    loop.hallSilence =
        static_cast<std::int32_t>(std::min<long long>(loop.hallSilence + receiveRuns, INT32_MAX));
  }
  if (loop.blink.armed) {
    Wrap(loop.blink.ticks, ticks, kBlinkTicks);
  } else {
    Add(loop.blink.ticks, ticks);
  }
  Add(loop.linkWatch.ticks, ticks);
  Add(loop.turnCountdown.ticks, ticks);
  Add(loop.startCountdown.ticks, ticks);
  Wrap(loop.claimWordTicks, ticks, kClaimWordTicks);
  if (c.shell.TableActive) {
    for (int p = 1; p <= 3; ++p) {
      std::int16_t& left = loop.bubbleTicks[static_cast<std::size_t>(p - 1)];
      if (AnnouncementBubbleShown(c, p))
        left = static_cast<std::int16_t>(std::max<long long>(left - ticks, 0));
    }
  }
}

void ShowCountdownNumber(Client& c, int seconds, bool warningSound) {
  scene::Control& number = c.scene.At("Number");
  c.scene.SetText(number, std::to_string(seconds));
  if (seconds < 6) {
    c.scene.SetColor(number, scene::kRed);
    if (warningSound) sound::PlayTableSound(c, sound::kWarning);
  } else {
    c.scene.SetColor(number, scene::kGreen);
  }
}

void HallSilenceCheck(Client& c) {
  if (!c.shell.InGame) return;
  if (++c.loop.hallSilence <= kHallSilenceLimit) return;
  c.loop.hallSilence = 0;
  if (!HallWindowExists(c)) {
    EndForMissingHall(c);
    return;
  }
  scene::Control& line = c.scene.At("Sysmsg", 0);
  c.scene.ClearLines(line);
  c.scene.AddLine(line, "已经与服务器断开连接，请重新入座！");
  items::EndItemGame(c, 0);
  c.scene.SetMinimized(c.scene.At(scene::kMainForm), true);
  RestoreHallWindow(c);
  if (c.ended) return;
  ResetSession(c);
  table::LeaveReset(c);
}

void StartHeartbeat(Client& c) {
  c.loop.bongStoppedInTick = false;
  // Asked from inside a tick (the hall's message arrived while a handler waited with events running): the
  // tick's last step switches the heartbeat on, so no tick ever starts inside another.
  if (c.loop.inTick) return;
  c.TimerBong->SetEnabled(true);
}

void StopHeartbeat(Client& c) {
  if (c.loop.inTick) c.loop.bongStoppedInTick = true;
  c.TimerBong->SetEnabled(false);
}

void MainLoopTick(Client& c) {
  if (c.ended || c.loop.inTick) return;
  LoopState& loop = c.loop;
  loop.inTick = true;
  loop.bongStoppedInTick = false;
  c.TimerBong->SetEnabled(false);

  for (Stage* s : {&loop.connect, &loop.send, &loop.receive, &loop.blink, &loop.linkWatch,
                   &loop.turnCountdown, &loop.startCountdown}) {
    ++s->ticks;
  }
  ++loop.claimWordTicks;

  const auto run = [&](auto&& stage) {
    if (!c.ended) stage();
  };

  run([&] {
    if (loop.connect.ticks >= kConnectTicks) {
      if (loop.connect.armed) net::ConnectStage(c);
      if (loop.connect.ticks >= kConnectTicks) loop.connect.ticks = 0;
    }
  });
  run([&] {
    if (loop.send.ticks >= 1 && loop.send.armed) net::SendPump(c);
  });
  run([&] {
    if ((loop.receive.ticks >= kReceiveTicks && loop.receive.armed) || c.link.handedOver) ReceiveStage(c);
    if (loop.receive.ticks >= kReceiveTicks) loop.receive.ticks = 0;
  });
  run([&] {
    if (loop.blink.ticks >= kBlinkTicks && loop.blink.armed) {
      Blink(c);
      loop.blink.ticks = 0;
    }
  });
  run([&] {
    if (loop.turnCountdown.ticks >= kSecondTicks && loop.turnCountdown.armed && c.shell.TableActive) {
      TurnCountdown(c);
      loop.turnCountdown.ticks = 0;
    }
  });
  run([&] {
    if (loop.startCountdown.ticks >= kSecondTicks && loop.startCountdown.armed && c.shell.TableActive) {
      StartCountdown(c);
      loop.startCountdown.ticks = 0;
    }
  });
  run([&] {
    if (c.shell.TableActive) AnnouncementBubbles(c);
  });
  run([&] {
    if (loop.ChallengeOffer != 0 && c.shell.TableActive) ChallengeTimeout(c);
  });
  run([&] {
    if (loop.KongVoteOpen && c.shell.TableActive) KongVoteTimeout(c);
  });
  run([&] {
    if (loop.linkWatch.ticks >= kLinkWatchTicks && loop.linkWatch.armed) {
      net::LinkWatch(c);
      loop.linkWatch.ticks = 0;
    }
  });
  run([&] { ClaimWordBubble(c); });
  run([&] {
    if (c.items.Loaded()) items::ItemPoll(c);
    // A sheet held back for the item component's own end of the hand (it may have gone away meanwhile).
    if (c.results.SettlementPending) items::SettlementPoll(c);
  });
  run([&] { aids::RefreshAids(c); });

  // The claim buttons' key letters follow the offers this tick brought or ended.
  run([&] { actions::ShowKeyHints(c); });

  loop.inTick = false;
  if (!c.ended && !loop.bongStoppedInTick) c.TimerBong->SetEnabled(true);
}

}  // namespace qimbo::shell
