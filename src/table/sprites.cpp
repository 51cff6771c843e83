/*
 * Turns tile codes into picture ids and puts them on the table's sprites. ShowTileFace computes an
 * index, ShowTilePicture looks up the id in TilePictures, and LoadGifPicture sets it only if
 * PictureExists knows it.
 */
#include "table/sprites.h"

#include "state/client.h"
#include "state/table_state.h"

namespace qimbo::table {

bool PictureExists(int id) {
  static constexpr struct {
    int first, last;
  } kFamilies[] = {{101, 120}, {123, 137}, {141, 158}, {161, 176}, {183, 200},
                   {201, 398}, {401, 410}, {420, 428}, {430, 437}, {440, 442},
                   {445, 447}, {450, 457}, {500, 507}, {600, 605}, {701, 712}};
  for (const auto& f : kFamilies) {
    if (id >= f.first && id <= f.last) return true;
  }
  return false;
}

bool LoadGifPicture(Client& c, int id, scene::Control& control) {
  if (!PictureExists(id)) return false;
  c.scene.SetPicture(control, id);
  return true;
}

int TilePictureIndex(int set, int tile) {
  if (set < 0 || set > kOwnHandSet || !model::ValidTile(tile)) return -1;
  const auto code = static_cast<model::TileCode>(tile);
  // Each set takes 36 entries. Set 4, suit index 1, rank 5 gives 144 + 9 + 5 - 1 = 157.
  return 36 * set + 9 * model::SuitIndex(code) + model::Rank(code) - 1;
}

scene::Control& Sprite(Client& c, int n) {
  return c.scene.At("MJ_Image", n);
}

void ShowTilePicture(Client& c, int sprite, int k) {
  if (!model::ValidSprite(sprite) || k < 0 || k >= static_cast<int>(c.pictures.TilePictures.size())) return;
  scene::Control& s = Sprite(c, sprite);
  // The result is ignored: with an id that has no picture, the sprite still becomes visible, with
  // the picture it had.
  LoadGifPicture(c, c.pictures.TilePictures[static_cast<std::size_t>(k)], s);
  c.scene.SetVisible(s, true);
}

void ShowTileFace(Client& c, int sprite, int set, int tile) {
  const int k = TilePictureIndex(set, tile);
  // For a bad code in set 2 this is 72 + 7 = 79. A bad set such as 5 gives 187, which
  // ShowTilePicture drops.
  ShowTilePicture(c, sprite, k >= 0 ? k : 36 * set + kStandingBack);
}

}  // namespace qimbo::table
