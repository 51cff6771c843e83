#pragma once

#include <array>
#include <cstdint>

namespace qimbo::shell {

// One timed stage of the main loop: armed or not, and the ticks since it last ran.
struct Stage {
  bool armed = false;
  std::int32_t ticks = 0;

  void Arm() {
    armed = true;
    ticks = 0;
  }
  void Disarm() {
    armed = false;
    ticks = 0;
  }
};

// What the heartbeat remembers between ticks (see heartbeat.h).
struct HeartbeatState {
  bool on = false;         // the heartbeat as the table sees it
  long long lastTick = 0;  // ms: when the last tick ran, really or slept through (or it was switched on)
  long long dueTick = 1;   // the platform timer wakes for the tick this many intervals after lastTick
};

// The heartbeat's stages and the timed state they drive.
struct LoopState {
  HeartbeatState beat;
  Stage connect, send, receive, blink, linkWatch, turnCountdown, startCountdown;
  std::int32_t claimWordTicks = 0;
  bool claimWordShown = false;

  // Blinking of the last discard and of the chat button.
  std::int16_t blinkPrevious = -15;  // the sprite blinked before, -15 none
  std::int16_t blinkPeriodsLeft = 0;
  std::int16_t chatBlinkCount = 0;

  // Announcement bubbles Speak(3..5) of positions 1-3: ticks left while shown.
  std::array<std::int16_t, 3> bubbleTicks{};

  // Vote time-outs: the dealer challenge (kind 1 or 2, 0 none) and the drawn-hand kong vote.
  std::int16_t ChallengeOffer = 0;
  std::int32_t ChallengeTicks = 0;
  bool KongVoteOpen = false;
  std::int32_t KongVoteTicks = 0;

  std::int32_t hallSilence = 0;
  std::int32_t ConsecutiveTimeouts = 0;
  std::int16_t TimeoutsBeforeAutoPlay = 0;
  bool tableWasReset = false;  // the start countdown found the table already reset for the next hand

  // Set when something inside a tick deliberately switched the heartbeat off (leaving the table), so the
  // tick's last step does not switch it on again.
  bool bongStoppedInTick = false;
  bool inTick = false;
};

}  // namespace qimbo::shell
