#pragma once

#include <array>
#include <cstdint>

namespace qimbo {
struct Client;
}

namespace qimbo::model {

// At the end of a hand the server sends the other seats' concealed tiles, four to a frame, last value first.
// They go into RevealedTiles and the seat's concealed slots; once no other position has a hidden tile left,
// every hand is laid open: the own hand in the small upright faces, the others sorted face up in their open
// size, the winner's winning tile standing apart (and a discard won on laid after it). A value of 0 is no
// tile and is skipped; a seat that is not one seat bit is ignored.
void RevealHand(Client& c, std::uint8_t seat, const std::array<std::int16_t, 4>& values);

}  // namespace qimbo::model
