/*
 * Turns design pixels into table pixels and works out where concealed tiles stand. SX and SY apply
 * the two scale factors, and RoundX and RoundY add rounding for 16-bit fields. SetTileSizes stores
 * the sizes that HandPlace later reads, so the hand sizes must be stored before hand places are
 * asked for.
 */
#include "table/geometry.h"

#include <cmath>

#include "scene/control.h"
#include "state/client.h"

namespace qimbo::table {

double SX(const Client& c, double design) {
  return design * c.shell.ScaleX;
}

double SY(const Client& c, double design) {
  return design * c.shell.ScaleY;
}

// Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which is
// odd, so it gives -2. The result must fit in 16 bits.
std::int16_t RoundEven(double v) {
  const double lower = std::floor(v);
  const double diff = v - lower;
  double r = lower;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) r = lower + 1;
  return static_cast<std::int16_t>(r);
}

std::int16_t RoundX(const Client& c, double design) {
  return RoundEven(SX(c, design));
}

std::int16_t RoundY(const Client& c, double design) {
  return RoundEven(SY(c, design));
}

void SetTileSizes(Client& c, const SizeTable& sizes) {
  for (std::size_t p = 0; p < sizes.size(); ++p) {
    c.table.TileWidths[p] = RoundX(c, sizes[p].w);
    c.table.TileHeights[p] = RoundY(c, sizes[p].h);
  }
}

double TableWidthPx(const Client& c) {
  const scene::Control* pic = c.scene.Find("Pic1");
  // The picture's width is held in twips; while it is missing or has no width yet, the scaled
  // design width stands in.
  if (pic != nullptr && pic->w > 0) return pic->w / scene::kTwipsPerPixel;
  return SX(c, 1024);
}

double TableHeightPx(const Client& c) {
  const scene::Control* pic = c.scene.Find("Pic1");
  if (pic != nullptr && pic->h > 0) return pic->h / scene::kTwipsPerPixel;
  return SY(c, 768);
}

Point HandPlace(const Client& c, int p, int slot) {
  const model::PositionRecord& r = c.table.custom[static_cast<std::size_t>(p & 3)];
  const double w = c.table.TileWidths[static_cast<std::size_t>(p & 3)];
  switch (p) {
    case 0:
      return {r.handX + w * slot, static_cast<double>(r.handY)};
    case 1:
      return {r.handX - SX(c, 5) * slot, r.handY + 0.5 * w * slot};
    case 2:
      return {r.handX - w * slot, static_cast<double>(r.handY)};
    default:
      // Counts from slot + 1, so slot 0 already stands one step from the origin: with scale 1,
      // width 35 and origin (900, 600) it lies at (895, 582.5).
      return {r.handX - SX(c, 5) * (slot + 1), r.handY - 0.5 * w * (slot + 1)};
  }
}

void StackInHand(Client& c, int p, scene::Control& sprite) {
  if (p == 1) c.scene.BringToFront(sprite);
  if (p == 3) c.scene.SendToBack(sprite);
}

void PlaceScaled(Client& c, scene::Control& control, double x, double y, double w, double h) {
  c.scene.Move(control, SX(c, x), SY(c, y), SX(c, w), SY(c, h));
}

void MoveScaled(Client& c, scene::Control& control, double x, double y) {
  c.scene.Move(control, SX(c, x), SY(c, y));
}

}  // namespace qimbo::table
