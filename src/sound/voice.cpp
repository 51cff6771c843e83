/*
 * Turns a player's profile and a line's code into a recording's path and plays it. The voice
 * folders must already have been filled by BuildSoundPaths, and nothing here checks SoundOn.
 */
#include "sound/voice.h"

#include "sound/sound.h"
#include "state/client.h"

namespace qimbo::sound {

namespace {

constexpr int kVoiceVolume = -800;  // hundredths of a decibel

}  // namespace

std::string VoiceFile(const Client& c, int position, std::string_view code) {
  // The mask keeps the index within 0 to 3, so position 5 reads profile 1.
  const model::PlayerProfile& p = c.table.profiles[static_cast<std::size_t>(position & 3)];
  std::string name = "v" + p.voiceSet + p.voiceTone + std::to_string(p.sex) + std::to_string(p.voiceKind);
  name.append(code);
  name += ".wav";
  return ChooseSoundFile(c.sound.voiceFolder + name,
                         c.sound.builtVoiceFolder.empty() ? std::string() : c.sound.builtVoiceFolder + name);
}

std::string TileNameCode(int tile) {
  // The suit sits in the high four bits, the rank in the low four: 0x43 has suit 4, which is
  // exchanged for 8, giving "83".
  int suit = (tile >> 4) & 0xF;
  if (suit == 4) {
    suit = 8;
  } else if (suit == 8) {
    suit = 4;
  }
  return std::to_string(suit) + std::to_string(tile & 0xF);
}

void PlayVoiceLine(Client& c, int position, std::string_view code) {
  const std::string file = VoiceFile(c, position, code);
  if (position == 0) {
    PlayEffect(c, file, false);
    SetEffectVolume(c, 3000);
  } else {
    c.platform.sound.PlayVoice(file, position & 3, kVoiceVolume);
  }
}

void PlayPhraseVoice(Client& c, int position, std::string_view code) {
  c.platform.sound.PlayVoice(VoiceFile(c, position, code), position & 3, kVoiceVolume);
}

}  // namespace qimbo::sound
