// Hands written the short way in the tests: digits followed by their suit letter (b bamboo, c characters,
// d dots), honours as letters (E S W N winds, C red, F green, P white). "123b 55d EEE" is seven tiles.
#pragma once

#include <string>
#include <vector>

#include "server/rules/tiles.h"

namespace qimbo::rules::test {

inline std::vector<Tile> T(const std::string& text) {
  std::vector<Tile> out;
  std::string digits;
  for (char ch : text) {
    switch (ch) {
      case 'b':
      case 'c':
      case 'd': {
        const int suit = ch == 'b' ? kBamboo : ch == 'c' ? kCharacters : kDots;
        for (char d : digits) out.push_back(static_cast<Tile>(suit | (d - '0')));
        digits.clear();
        break;
      }
      case 'E':
        out.push_back(kEast);
        break;
      case 'S':
        out.push_back(kSouth);
        break;
      case 'W':
        out.push_back(kWest);
        break;
      case 'N':
        out.push_back(kNorth);
        break;
      case 'C':
        out.push_back(kRed);
        break;
      case 'F':
        out.push_back(kGreen);
        break;
      case 'P':
        out.push_back(kWhite);
        break;
      default:
        if (ch >= '1' && ch <= '9') digits.push_back(ch);
        break;
    }
  }
  return out;
}

inline Tile One(const std::string& text) {
  return T(text).at(0);
}

}  // namespace qimbo::rules::test
