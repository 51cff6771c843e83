#pragma once

#include <string>
#include <string_view>

namespace qimbo {
struct Client;
}

namespace qimbo::sound {

// The file of a voice line of the player at table position p: the voice folder, "v", the player's voice set
// and tone, sex and voice kind in decimal, then the line's code and ".wav" (v27101301.wav: a man with voice 0
// speaking line "01"). The game folder's own file is taken when it has one, else the client's built one.
std::string VoiceFile(const Client& c, int position, std::string_view code);

// The sound code of a spoken tile name: the suit number (1 honours, 2 bamboo, 8 characters, 4 dots, the voice
// files exchange characters and dots) followed by the rank.
std::string TileNameCode(int tile);

// Plays a voice line of position p: the own seat on the effects channel at full volume, the others on their
// own voice channels so that they may overlap. Callers check SoundOn where the game says so.
void PlayVoiceLine(Client& c, int position, std::string_view code);

// Plays a quick phrase's recording on the voice channel of position p, the own seat's included: a phrase is
// speech among the other voices, never an effect that would stop the music.
void PlayPhraseVoice(Client& c, int position, std::string_view code);

}  // namespace qimbo::sound
