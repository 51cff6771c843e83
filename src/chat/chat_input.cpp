/*
 * Turns what the player types, picks or clicks into an outgoing chat line, and keeps the input
 * box, the whisper state and the send pause in step. Enter and the send button meet in SendChat,
 * which strips the whisper prefix and hands the body to SendLine. That builds the final text,
 * clears the input and queues the command. The whisper lives in `c.chat` but counts only while its
 * prefix still stands in the input, so editing the text can end it.
 */
#include "chat/chat_input.h"

#include "actions/robot_mode.h"
#include "chat/chat_display.h"
#include "chat/phrases.h"
#include "model/tiles.h"
#include "net/transport.h"
#include "platform/keys.h"
#include "state/client.h"
#include "table/seat_bubble.h"
#include "text/gbk.h"

namespace qimbo::chat {

namespace {

constexpr int kChatCommand = 19;
constexpr std::size_t kLogLinesKept = 100;
constexpr int kKeyC = 'C';

// The robot's two switches, typed into the chat and sent with the send button while the hall runs the table.
constexpr std::string_view kRobotOn = "xqccluecsub";
constexpr std::string_view kRobotOff = "sgmgifnhqde";

scene::Control& Input(Client& c) {
  return c.scene.At("Chat");
}

const std::string& OwnName(const Client& c) {
  return c.table.profiles[0].nickname;
}

// Prefix and target are cleared together, so no target outlives the prefix that shows it to the
// player.
void ClearWhisper(Client& c) {
  c.chat.WhisperPrefix.clear();
  c.chat.WhisperTarget = 0;
  c.chat.textBeforePrefix.clear();
}

// What follows the whisper prefix in `text`, or nothing when the prefix is not in it.
bool AfterPrefix(const Client& c, std::string_view text, std::string* after) {
  // An empty prefix would be found at position 0 of any text, so it has to be ruled out first.
  const std::string& prefix = c.chat.WhisperPrefix;
  if (prefix.empty()) return false;
  const std::size_t at = text.find(prefix);
  if (at == std::string_view::npos) return false;
  if (after) *after = std::string(text.substr(at + prefix.size()));
  return true;
}

// Blocks Enter until TimerChatTick runs; the tick switches the timer off again, so each pause ends
// once.
void StartChatPause(Client& c) {
  c.shell.chatAllowed = false;
  c.TimerChat->SetEnabled(true);
}

// The prefix without its first character ("对<name>说 ："), for a whisper that has lost its addressee.
std::string PrefixWithoutFirstChar(const std::string& prefix) {
  return prefix.substr(text::CharLength(prefix, 0));
}

}  // namespace

void TimerChatTick(Client& c) {
  c.TimerChat->SetEnabled(false);
  c.shell.chatAllowed = true;
}

void SetChatText(Client& c, std::string_view text) {
  const std::string kept = text::FirstChars(text, kInputChars);
  c.scene.SetText(Input(c), kept);
  c.chat.caret = text::CharCount(kept);
}

void SendLine(Client& c, net::CommandRecord record, std::string_view body) {
  record.command = kChatCommand;
  record.Seat = model::OwnSeatBit(c.table);
  std::string line;
  // The input is read here, before it is emptied below. If the player has damaged the prefix, the
  // search fails and the line goes to everybody.
  if (AfterPrefix(c, Input(c).text, nullptr)) {
    record.value[1] = c.chat.WhisperTarget;
    line = c.chat.WhisperTarget != 0
               ? std::string(body)
               : OwnName(c) + PrefixWithoutFirstChar(c.chat.WhisperPrefix) + std::string(body);
  } else {
    // No prefix in the input: a line for everybody, whoever was whispered to before.
    record.value[1] = 0;
    line = OwnName(c) + std::string(kSaid) + std::string(body);
  }
  // Must follow the building of `line`, which still needs the prefix and the target.
  ClearWhisper(c);
  SetChatText(c, "");
  c.link.PendingChatText = line;
  net::QueueCommand(c, record);
}

void SendChat(Client& c, bool byButton) {
  const std::string typed = Input(c).text;
  if (byButton && c.shell.launch.HallMode == 1 && (typed == kRobotOn || typed == kRobotOff)) {
    actions::SetRobotMode(c, typed == kRobotOn);
    SetChatText(c, "");
    return;
  }
  // A whisper prefix with nothing but blanks around it has no message to send.
  if (typed.empty() || (!c.chat.WhisperPrefix.empty() && text::TrimBlanks(typed) == c.chat.WhisperPrefix))
    return;
  std::string body = typed;
  // Without a prefix `body` stays the whole typed text; with one, anything typed before it is
  // dropped too.
  AfterPrefix(c, typed, &body);
  SendLine(c, net::CommandRecord{}, body);
}

void ChooseWhisperTarget(Client& c, int p) {
  if (p < 1 || p > 3) return;
  const std::string& name = c.table.profiles[static_cast<std::size_t>(p)].nickname;
  if (name.empty()) return;
  std::string kept = Input(c).text;
  // Runs while the old prefix is still stored, so choosing another player replaces the addressee
  // and keeps the message.
  AfterPrefix(c, kept, &kept);
  c.chat.textBeforePrefix = kept;
  c.chat.WhisperTarget = c.table.custom[static_cast<std::size_t>(p)].Seat;
  c.chat.WhisperPrefix = "你对" + name + "说 ：";
  SetChatText(c, c.chat.WhisperPrefix + kept);
  c.chat.chatHasFocus = true;
}

void OnChatKey(Client& c, int key) {
  scene::Control& log = c.scene.At("Text1", -1, "Talk");
  if (log.lines.size() > kLogLinesKept) c.scene.ClearLines(log);
  if (key == platform::kKeyReturn) {
    if (c.shell.WatchMode) return;
    // The pause starts even when the input is empty, as SendChat checks that only afterwards.
    if (c.shell.chatAllowed) {
      StartChatPause(c);
      SendChat(c, false);
    } else if (!Input(c).text.empty()) {
      LogLine(c, kTooFast);
      SetChatText(c, "");
    }
    return;
  }
  if (key == platform::kKeyBackspace && !c.chat.WhisperPrefix.empty()) {
    const std::string& text = Input(c).text;
    const std::size_t at = text.find(c.chat.WhisperPrefix);
    if (at == std::string::npos) return;
    // `find` counts bytes but the caret counts characters, hence the conversion. For "你对Ann说 ：" at
    // the start, `first` is 0 and `last` 8, so carets 1 to 8 remove the prefix.
    const std::size_t first = text::CharCount(std::string_view(text).substr(0, at));
    const std::size_t last = first + text::CharCount(c.chat.WhisperPrefix);
    if (c.chat.caret <= first || c.chat.caret > last) return;
    // The prefix goes as one piece: a half-deleted addressee would be neither a whisper nor a line.
    const std::string after = text.substr(at + c.chat.WhisperPrefix.size());
    ClearWhisper(c);
    SetChatText(c, after);
  }
}

void OnChatEdited(Client& c, std::string_view text, std::size_t caret) {
  SetChatText(c, text);
  // SetChatText has put the caret at the end. The limit matters after a cut: 120 characters pasted
  // with the caret at 120 leave it at 100.
  c.chat.caret = std::min(caret, text::CharCount(Input(c).text));
}

void OnChatFocus(Client& c, bool hasFocus) {
  c.chat.chatHasFocus = hasFocus;
}

void OnChatShortcutKey(Client& c, int key, std::string_view control) {
  if (key == platform::kKeyAlt) {
    c.chat.altPending = true;
    return;
  }
  // Any key after Alt uses up the pending state, so Alt, X, C does nothing.
  const bool shortcut = c.chat.altPending && key == kKeyC;
  c.chat.altPending = false;
  if (!shortcut) return;
  if (control == "Text1") {
    HideChatLog(c);
  } else if (control == "Pic1") {
    ShowChatLog(c);
  }
}

void ResetChat(Client& c) {
  c.scene.ClearLines(c.scene.At("Text1", -1, "Talk"));
  HideChatLog(c);
  HidePhraseWindow(c);
  table::HideSeatBubbles(c);
  table::CloseSpeechBubbles(c);
  ClearWhisper(c);
  SetChatText(c, "");
  RestorePhraseTabs(c);
}

}  // namespace qimbo::chat
