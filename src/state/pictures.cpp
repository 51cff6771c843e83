/*
 * Computes each control's picture id from its index by fixed offsets, so a table is one or two
 * consecutive id runs.
 */
#include "state/pictures.h"

namespace qimbo::table {

void BuildPictureTables(PictureTables& p, double scaleX) {
  // At scale 0.5 entries 0 and 1 stay 101 and 102, while entry 2 becomes 381 instead of 103.
  for (int i = 0; i < 20; ++i) p.ButtonPictures[i] = scaleX < 1.0 && i >= 2 ? 379 + i : 101 + i;
  for (int i = 0; i < 3; ++i) p.EmblemPictures[i] = 123 + i;
  for (int i = 0; i < 180; ++i) p.TilePictures[i] = 201 + i;
  for (int i = 0; i < 18; ++i) p.ClaimButtonPictures[i] = i < 3 ? kNoPicture : 141 + i;
  for (int i = 0; i < 16; ++i) p.DicePictures[i] = 161 + i;
  for (int i = 0; i < 8; ++i) p.ClaimWordPictures[i] = i == 0 ? kNoPicture : 183 + i;
  for (int i = 0; i < 20; ++i) p.AvatarPictures[i] = i < 10 ? 191 + i : 391 + i;
  for (int i = 0; i < 8; ++i) p.DialogButtonPictures[i] = 130 + i;
  for (int i = 0; i < 4; ++i) p.CompassPictures[i] = 126 + i;
  for (int i = 0; i < 8; ++i) p.OptionButtonPictures[i] = 430 + i;
  // Entries 0-8 give 420-428; entry 9 jumps to 440, clear of the option buttons' 430-437.
  for (int i = 0; i < 12; ++i) p.BubblePictures[i] = i < 9 ? 420 + i : 431 + i;
  for (int i = 0; i < 6; ++i) p.SmallDicePictures[i] = 600 + i;
}

}  // namespace qimbo::table
