#include "table/seat_bubble.h"

#include "shell/client.h"
#include "table/geometry.h"
#include "table/layout.h"
#include "table/sprites.h"

namespace qimbo::table {

scene::Control& ShowSeatBubble(Client& c, int p, TopBubble top) {
  scene::Scene& s = c.scene;
  for (int i = 0; i < 3; ++i) s.SetVisible(s.At("Speak", i), false);
  scene::Control& word = s.At("Words");
  s.SetVisible(word, false);
  if (p < 1 || p > 3) return word;
  scene::Control& bubble = s.At("Speak", p - 1);
  if (p == 2) {
    if (top == TopBubble::UnderAvatar) {
      PlaceTopBubble(c, 1);
    } else {
      const scene::Control& avatar = s.At("Tou", 2);
      s.Move(bubble, avatar.x + 0.8 * avatar.w, avatar.y + 0.8 * avatar.h);
    }
  } else {
    s.Move(bubble, SX(c, p == 1 ? 8 : 936), SY(c, 280));
  }
  s.Move(word, bubble.x + 0.17 * bubble.w, bubble.y + 0.24 * bubble.h);
  for (scene::Control* control : {&bubble, &word}) {
    s.SetVisible(*control, true);
    s.BringToFront(*control);
  }
  return word;
}

void ShowWord(Client& c, scene::Control& word, int picture) {
  if (!LoadGifPicture(c, picture, word)) c.scene.SetPicture(word, -1);
}

void MarkBubbleShown(Client& c, int p) {
  c.game.BubbleShown = true;
  c.loop.claimWordShown = true;
  c.loop.claimWordTicks = 0;
  if (p != 0) c.game.BubblePosition = static_cast<std::int16_t>(p - 1);
}

}  // namespace qimbo::table
