#include "chat/phrases.h"

#include "chat/chat_display.h"
#include "chat/chat_input.h"
#include "sound/ini_file.h"
#include "sound/voice.h"
#include "state/client.h"
#include "state/launch_params.h"
#include "state/pictures.h"
#include "table/seat_bubble.h"
#include "table/sprites.h"

namespace qimbo::chat {

namespace {

constexpr std::string_view kPhraseWindow = "huifu";
// A file with an absurd count must not make the list endless.
constexpr long long kMostPhrases = 200;

scene::Control& PhraseList(Client& c, int list) {
  return c.scene.At(list == 1 ? "List1" : "List2", -1, kPhraseWindow);
}

// The two ways a phrase travels (value 0 of the chat frame): list 1 as kind 2, whose receivers show their own
// list-1 entry of that number; list 2 as kind 1 with the voice letter "a", whose receivers show the text
// and play the speaker's recording of that phrase.
constexpr std::int16_t kListOneKind = 2;
constexpr std::int16_t kListTwoKind = 1;
constexpr std::int16_t kVoiceLetter = 'a';

}  // namespace

void LoadPhrases(Client& c) {
  if (c.chat.phrasesLoaded) return;
  c.chat.phrasesLoaded = true;
  sound::classIniFile ini;
  ini.INIFileName = c.gameFolder + "/chat.ini";
  for (int list = 1; list <= 2; ++list) {
    const std::string section = "Phrase" + std::to_string(list);
    const long long count = shell::LeadingNumber(ini.GetIniKey(section, "num"), 0, kMostPhrases);
    scene::Control& box = PhraseList(c, list);
    c.scene.ClearLines(box);
    for (long long i = 1; i <= count; ++i) c.scene.AddLine(box, ini.GetIniKey(section, std::to_string(i)));
  }
}

void HidePhraseWindow(Client& c) {
  scene::Control& window = c.scene.At(kPhraseWindow, -1, kPhraseWindow);
  if (window.visible) c.scene.SetVisible(window, false);
}

void OnPhraseTabClick(Client& c, int list) {
  if (list != 1 && list != 2) return;
  HideChatLog(c);
  LoadPhrases(c);
  scene::Scene& s = c.scene;
  scene::Control& window = s.At(kPhraseWindow, -1, kPhraseWindow);
  if (window.visible && c.chat.phraseListShown == list) {
    s.SetVisible(window, false);
    return;
  }
  c.chat.phraseListShown = list;
  s.SetVisible(PhraseList(c, 1), list == 1);
  s.SetVisible(PhraseList(c, 2), list == 2);
  PlaceOverTable(c, window);
  s.SetVisible(window, true);
  s.BringToFront(window);
}

void OnPhraseTabHover(Client& c, int list) {
  bool& hover = list == 1 ? c.chat.phraseHover1 : c.chat.phraseHover2;
  if (hover || (list != 1 && list != 2)) return;
  hover = true;
  table::LoadGifPicture(c, list == 1 ? 501 : 503, c.scene.At(list == 1 ? "imgword1" : "imgword2"));
}

void RestorePhraseTabs(Client& c) {
  table::LoadGifPicture(c, 500, c.scene.At("imgword1"));
  table::LoadGifPicture(c, 502, c.scene.At("imgword2"));
  c.chat.phraseHover1 = c.chat.phraseHover2 = false;
}

void SendPhrase(Client& c, int list) {
  if (list != 1 && list != 2) return;
  const scene::Control& box = PhraseList(c, list);
  if (box.lines.empty()) return;
  // The line a double click lands on is selected by its first click; without one the first phrase goes.
  const int index = box.listIndex >= 0 ? box.listIndex : 0;
  net::CommandRecord record;
  record.value[0] = list == 1 ? kListOneKind : kListTwoKind;
  record.value[2] = list == 1 ? 0 : kVoiceLetter;
  record.value[3] = static_cast<std::int16_t>(index + 1);
  SendLine(c, record, box.lines[static_cast<std::size_t>(index)]);
  HidePhraseWindow(c);
}

void ShowReceivedPhrase(Client& c, int p, const net::CommandRecord& info, const std::string& text) {
  std::string phrase;
  if (info.value[0] == kListTwoKind) {
    phrase = text;
    const std::string said = c.table.profiles[static_cast<std::size_t>(p & 3)].nickname + "说道： ";
    for (std::size_t at = phrase.find(said); at != std::string::npos; at = phrase.find(said, at))
      phrase.erase(at, said.size());
  } else {
    LoadPhrases(c);
    const scene::Control& own = PhraseList(c, 1);
    const int number = info.value[3];
    if (number >= 1 && number <= static_cast<int>(own.lines.size()))
      phrase = own.lines[static_cast<std::size_t>(number - 1)];
  }
  // The bubble keeps to the table's manners like the chat log does.
  phrase = FilterChat(phrase);
  const scene::Control& form = c.scene.At(scene::kMainForm);
  if (phrase.empty() || form.minimized || !form.visible) return;
  table::ShowPhraseBubble(c, p, phrase);
  // The recording's name is built from a letter and the phrase number; anything but a small letter would
  // name some other file.
  const int letter = info.value[2];
  if (info.value[0] == kListTwoKind && c.sound.SoundOn && letter >= 'a' && letter <= 'z') {
    // Built in place: GCC 12 at -O3 takes a temporary's `operator+` here for overlapping copies.
    std::string recording(1, static_cast<char>(letter));
    recording += std::to_string(info.value[3]);
    sound::PlayPhraseVoice(c, p, recording);
  }
}

}  // namespace qimbo::chat
