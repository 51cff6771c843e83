#pragma once

#include <array>

namespace qimbo::table {

// A picture id that has no picture: the rule set has no chow, so the chow button and word stay empty.
inline constexpr int kNoPicture = 1500;

// Pictures the table's form carries itself rather than loading them from the picture resources: the desktop
// paints them like any other id (701 onwards, clear of the resource families).
inline constexpr int kReadyMarkPicture = 701;           // the ready mark OK(p)
inline constexpr int kClockPicture = 702;               // the countdown clock Time_Img
inline constexpr int kWildPanelPicture = 703;           // the wild-tile panel HunFrame
inline constexpr int kDealerPicture = 704;              // the dealer plaque Host
inline constexpr int kBaseScorePicture = 705;           // imgBeishu, beside the base score
inline constexpr int kWealthPicture = 706;              // Imgwealth, beside the wealth multiplier
inline constexpr int kDeclarationBubblePictures = 707;  // 707-709: empty bubbles of Speak(0)-(2)
inline constexpr int kReadyHandPicture = 710;           // imgTing(p), the 上听 mark
inline constexpr int kSeatChangePicture = 711;          // ImgShuffle
inline constexpr int kBirdPicture = 712;                // Bird, under the small web panel
inline constexpr int kPhraseBubblePictures = 713;       // 713-716: imgSpeakBox(0)-(3), the phrase bubbles
inline constexpr int kCloseMarkPicture = 717;           // the close picture of the score and hero boards
inline constexpr int kSkinPicture = 718;                // Skin, the artwork of the window's own frame
inline constexpr int kMinimisePictures = 719;   // 719-721: ImgMin(1)-(3), normal, highlighted, pressed
inline constexpr int kClosePictures = 722;      // 722-724: ImgClose(1)-(3), normal, highlighted, pressed
inline constexpr int kIconPicture = 725;        // the window's icon, shown by ImgIcon
inline constexpr int kAidsButtonPicture = 726;  // the aids button in the button row, 辅助 upright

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
