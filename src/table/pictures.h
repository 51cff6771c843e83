#pragma once

#include <array>

namespace qimbo::table {

// A picture id that has no picture: the rule set has no chow, so the chow button and word stay empty.
inline constexpr int kNoPicture = 1500;

// The picture ids the table's controls show, chosen once at start-up for the table's scale.
struct PictureTables {
  std::array<int, 20> ButtonPictures{};  // pairs: normal, highlighted
  std::array<int, 3> EmblemPictures{};
  std::array<int, 180> TilePictures{};
  std::array<int, 18> ClaimButtonPictures{};
  std::array<int, 16> DicePictures{};
  std::array<int, 8> ClaimWordPictures{};
  std::array<int, 20> AvatarPictures{};
  std::array<int, 8> DialogButtonPictures{};
  std::array<int, 4> CompassPictures{};
  std::array<int, 8> OptionButtonPictures{};
  std::array<int, 12> BubblePictures{};
  std::array<int, 6> SmallDicePictures{};
};

// Fills the tables; the small table (scale below 1) uses the small buttons for all but the send button.
void BuildPictureTables(PictureTables& p, double scaleX);

}  // namespace qimbo::table
