/*
 * Runs the table's own code on a fake platform to fill each seat's discard pen, then reads the
 * tile rectangles and picture ids back from the scene in paint order.
 */
#include "table_pens.h"

#include <cmath>

#include "shell/startup.h"
#include "state/client.h"
#include "support/fake_platform.h"
#include "table/discard_pen.h"
#include "table/sprites.h"
#include "table/table_reset.h"

namespace qimbo::desktop {

std::vector<int> FaceIndices() {
  std::vector<int> faces;
  for (int index = 0; index < 36; ++index) {
    if (index != 7 && index != 8) faces.push_back(index);
  }
  return faces;
}

std::vector<Placed> FullPens(QSize screen) {
  qimbo::testing::FakePlatform fake;
  fake.screen.width = screen.width();
  fake.screen.height = screen.height();
  Client client(fake.services, "/game");
  shell::Startup(client, "alice$key$127.0.0.1$9000$Room 1$");
  table::ResetTable(client);
  const std::vector<int> faces = FaceIndices();
  for (int p = 0; p < 4; ++p) {
    for (int k = 0; k < 24; ++k) {
      const int sprite = 24 * p + k;
      table::LayDiscard(client, p, sprite);
      // The offset of 7 per seat starts each pen on a different face: seat 3's k = 23 takes
      // faces[44 % 34] = 12, so picture 108 + 12 = 120.
      table::ShowTilePicture(client, sprite, 36 * p + faces[size_t(k + 7 * p) % faces.size()]);
    }
  }
  std::vector<Placed> placed;
  for (const scene::Control* c : client.scene.InPaintOrder()) {
    if (c->name != "MJ_Image" || !c->visible || c->picture < 0) continue;
    const int left = int(std::lround(c->x)), top = int(std::lround(c->y));
    // The far edges are rounded, not the sizes, so tiles sharing an edge still meet: x 10.4 with w
    // 20.3 spans 10 to 31, 21 wide.
    placed.push_back(
        {QRect(left, top, int(std::lround(c->x + c->w)) - left, int(std::lround(c->y + c->h)) - top),
         c->picture});
  }
  return placed;
}

}  // namespace qimbo::desktop
