#include "chat/chat_display.h"

#include <array>

#include "chat/phrases.h"
#include "model/tiles.h"
#include "state/client.h"
#include "table/seat_bubble.h"
#include "text/gbk.h"

namespace qimbo::chat {

namespace {

constexpr std::string_view kChatLog = "Talk";

// The words the table never shows, taken out in this order: a longer phrase before a shorter word inside it,
// so that nothing of the phrase is left behind. Four persons' names, a banned organisation, eight Chinese
// vulgar words and phrases, two English swear words. Matching is exact, letter case included.
constexpr std::array<std::string_view, 15> kFilterWords = {
    "希特勒", "墨索里尼", "东条英机", "本拉登", "基地组织", "操你妈", "他妈的", "妈的",
    "王八蛋", "狗娘养的", "傻逼",     "贱人",   "滚蛋",     "fuck",   "shit"};

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  // An empty `what` matches at every position, so an empty nickname would keep the loop from
  // ending.
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

// The name shown for the player at position p.
const std::string& NameAt(const Client& c, int p) {
  return c.table.profiles[static_cast<std::size_t>(p & 3)].nickname;
}

// The rows fill from the top, then scroll: after A, B and C the upper row holds B and the lower
// one C. Text past the first kTickerChars characters is dropped here; the log keeps it.
void ToTicker(Client& c, std::string_view text) {
  scene::Scene& s = c.scene;
  const std::string line = text::FirstChars(text, kTickerChars);
  scene::Control& upper = s.At("Sysmsg", 0);
  scene::Control& lower = s.At("Sysmsg", 1);
  if (!lower.lines.empty()) {
    const std::string moved = lower.lines.front();
    s.ClearLines(upper);
    s.AddLine(upper, moved);
    s.ClearLines(lower);
    s.AddLine(lower, line);
  } else if (!upper.lines.empty()) {
    s.AddLine(lower, line);
  } else {
    s.AddLine(upper, line);
  }
}

}  // namespace

std::string FilterChat(std::string_view text) {
  std::string out(text);
  for (std::string_view word : kFilterWords) ReplaceAll(out, word, "");
  return out;
}

void AddWrapped(Client& c, scene::Control& list, std::string_view text, std::size_t width) {
  text = text.substr(0, text.find('\0'));
  std::size_t count = 0;
  std::size_t lineStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = text::CharLength(text, i);
    count += text::GbkColumns(text.substr(i, n)) > 1 ? 2 : 1;
    i += n;
    if (count >= width || i >= text.size()) {
      // Every line of the log starts with a blank. Built in place: GCC 12 at -O3 takes `" " + std::string`
      // for overlapping copies.
      std::string line(1, ' ');
      line.append(text.substr(lineStart, i - lineStart));
      c.scene.AddLine(list, line);
      lineStart = i;
      count = 0;
    }
  }
}

void LogLine(Client& c, std::string_view text) {
  scene::Control& log = c.scene.At("Text1", -1, kChatLog);
  AddWrapped(c, log, text, kLogColumns);
  c.scene.ScrollToEnd(log);
}

void ShowNoticeLine(Client& c, std::string_view text) {
  LogLine(c, text);
  ToTicker(c, text);
}

void ShowChatLine(Client& c, const net::CommandRecord& info, const std::string& received) {
  const std::uint8_t own = model::OwnSeatBit(c.table);
  const std::uint8_t from = info.Seat & 0x0F;
  const bool senderKnown = own != 0 && from != 0;
  // Position 0 doubles as the fallback for an unknown sender, so the code below also tests
  // senderKnown or `from` where the difference matters.
  const int p = senderKnown ? model::PositionOf(own, from) : 0;

  const int kind = info.value[0];
  // Gets `received`, not the edited text: a list-2 phrase is freed of its "name说道： " lead by an
  // exact search for the nickname, which must still be there.
  if (kind == 1 || kind == 2) ShowReceivedPhrase(c, p, info, received);

  std::string text = received;
  const std::string& ownName = NameAt(c, 0);
  bool ownNameIsYou = false;
  if (info.value[1] != 0) {
    const auto targetBit = static_cast<std::uint8_t>(info.value[1]);
    const int t = own != 0 ? model::PositionOf(own, targetBit) : 0;
    // A whisper from a seat the table does not know carries no sender name rather than someone else's.
    const std::string sender = senderKnown ? NameAt(c, p) : std::string();
    text = sender + "对" + NameAt(c, t) + "说道： " + received;
    ownNameIsYou = p == 0 || t == 0;
  } else {
    ownNameIsYou = from != 0 && p == 0;
  }
  // Runs before the filter, which could alter the name and prevent the match. A whisper from Bob
  // to the player reads "Bob对你说道： ...".
  if (ownNameIsYou) ReplaceAll(text, ownName, "你");

  text = FilterChat(text);
  LogLine(c, text);
  ToTicker(c, text);
  if (p != 0) c.loop.chatBlinkCount = 8;
}

void PlaceOverTable(Client& c, scene::Control& window) {
  const scene::Control& form = c.scene.At(scene::kMainForm);
  const scene::Control& table = c.scene.At("Pic1");
  const double left = form.x + table.x, top = form.y + table.y;
  // Below full height scale the offsets are shares of the form's size, otherwise of the table
  // picture's.
  if (c.shell.ScaleY < 1.0) {
    c.scene.Move(window, left + 0.27 * form.w, top + 0.60 * form.h);
  } else {
    c.scene.Move(window, left + 0.30 * table.w, top + 0.66 * table.h);
  }
}

void ShowChatLog(Client& c) {
  scene::Control& log = c.scene.At(kChatLog, -1, kChatLog);
  PlaceOverTable(c, log);
  c.scene.SetVisible(log, true);
  c.scene.BringToFront(log);
}

void HideChatLog(Client& c) {
  scene::Control& log = c.scene.At(kChatLog, -1, kChatLog);
  if (log.visible) c.scene.SetVisible(log, false);
}

void ToggleChatLog(Client& c) {
  if (c.scene.At(kChatLog, -1, kChatLog).visible) {
    HideChatLog(c);
  } else {
    ShowChatLog(c);
  }
}

}  // namespace qimbo::chat
