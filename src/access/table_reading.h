#pragma once

#include <string>
#include <vector>

namespace qimbo {
struct Client;
}

namespace qimbo::access {

// The table picture's own accessible name.
inline constexpr const char* kTableName = "牌桌";

// What a screen reader is told about one thing on the table.
enum class Role {
  Tile,    // a tile of the own hand
  Button,  // a claim button on offer, a chow or kong choice, a main button
  Seat,    // a seat's panel: name, coins, melds and pen
  Notice,  // the line read out when something new asks for the player's answer
};

struct Item {
  Role role = Role::Tile;
  std::string control;  // the scene control it stands for ("MJ_Image", "Operation", "Tou" ...)
  int index = -1;
  std::string name;                   // what the reader says first
  std::string description;            // what it says after
  double x = 0, y = 0, w = 0, h = 0;  // the control's place on the table picture, in placed pixels
  bool selected = false;  // the keys' pick among the own tiles, or the main button Tab highlighted
  bool enabled = true;
};

// The few facts whose change a screen reader hears of at once. Cheap: nothing here builds a text.
struct Moment {
  int selectedTile = -1;    // own tile sprite picked by the keys or raised by the pointer, -1 none
  int selectedButton = -1;  // main button Tab highlighted, -1 none
  unsigned offered = 0;     // bit i: claim button Operation(i) is on offer and takes its key
  bool startWaits = false;  // the start (or continue) button waits for the player
  bool operator==(const Moment&) const = default;
};

Moment Watch(const Client& c);

// Everything on the table worth reading, in reading order: the notice, the own tiles left to right, the
// claim buttons on offer and the choices shown, the seats from the own one round the table, and the main
// buttons shown. Built on demand only (never while painting).
std::vector<Item> ReadTable(const Client& c);

// A tile said in words: 三万, 九条, 一筒, 东风, 红中; empty for a code that is no tile.
std::string TileWords(int tile);

// The notice for what is offered now: "请选择：碰 P，过 G"; empty when nothing is offered.
std::string OfferNotice(const Client& c);

}  // namespace qimbo::access
