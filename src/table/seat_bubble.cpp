/*
 * Shows two kinds of bubble beside the seats: a declaration bubble with a word picture on the
 * table itself, and a phrase bubble in a window of its own that fades in, holds and fades out.
 * Declaration bubbles are controls of the table shared with the layout, and showing one first
 * hides the others. A phrase bubble is made once per position, then moved into place and handed to
 * that position's timer, whose ticks drive the fade from the state kept in `c.view.phraseBubbles`.
 * Its `made` flag gates each step: nothing is shown, ticked or closed until the bubble has been
 * prepared.
 */
#include "table/seat_bubble.h"

#include "state/client.h"
#include "state/pictures.h"
#include "table/geometry.h"
#include "table/layout.h"
#include "table/sprites.h"

namespace qimbo::table {

// The old bubble and word are hidden before the position is checked, so position 0 clears the
// table and gets back a hidden word. Positions 1 to 3 use `Speak` 0 to 2. The word is raised after
// its bubble, otherwise the bubble would cover it.
scene::Control& ShowSeatBubble(Client& c, int p, TopBubble top) {
  scene::Scene& s = c.scene;
  HideSeatBubbles(c);
  scene::Control& word = s.At("Words");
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

// A picture that fails to load is replaced by picture -1.
void ShowWord(Client& c, scene::Control& word, int picture) {
  if (!LoadGifPicture(c, picture, word)) c.scene.SetPicture(word, -1);
}

// The tick count restarts with each bubble. Position 0 has no `Speak` bubble, so `BubblePosition`
// then keeps its earlier value.
void MarkBubbleShown(Client& c, int p) {
  c.game.BubbleShown = true;
  c.loop.claimWordShown = true;
  c.loop.claimWordTicks = 0;
  if (p != 0) c.game.BubblePosition = static_cast<std::int16_t>(p - 1);
}

}  // namespace qimbo::table

namespace qimbo::table {

namespace {

// Where each position's bubble hangs when shown, and its label inside it, in twips of the design (scaled).
struct BubblePlace {
  double left, top;            // from the main window's corner
  double labelLeft, labelTop;  // inside the bubble
};
// At 15 twips to the pixel, position 0's 1500, 8550 is 100 pixels across and 570 down before
// scaling.
constexpr BubblePlace kBubblePlaces[4] = {
    {1500, 8550, 260, 180}, {1050, 3000, 570, 350}, {6150, 1050, 450, 620}, {11400, 3000, 270, 470}};

constexpr double kTwipsPerPixel = 15;

bool ValidBubble(int p) {
  return p >= 0 && p < 4;
}

PhraseBubble& BubbleOf(Client& c, int p) {
  return c.view.phraseBubbles[static_cast<std::size_t>(p)];
}

// Off the screen: the left seats' bubbles wait to the left of it, the others above it.
void MoveOffScreen(Client& c, int p, double factor) {
  scene::Scene& s = c.scene;
  const std::string name = BubbleWindow(p);
  scene::Control& window = s.At(name, -1, name);
  if (p <= 1) {
    s.Move(window, -factor * window.w, window.y);
  } else {
    s.Move(window, window.x, -factor * window.h);
  }
}

}  // namespace

void HideSeatBubbles(Client& c) {
  scene::Scene& s = c.scene;
  for (int i = 0; i < 3; ++i) s.SetVisible(s.At("Speak", i), false);
  s.SetVisible(s.At("Words"), false);
}

std::string BubbleWindow(int p) {
  return "speak" + std::to_string(p);
}

void PrepareBubble(Client& c, int p) {
  if (!ValidBubble(p)) return;
  PhraseBubble& bubble = BubbleOf(c, p);
  if (bubble.made) return;
  bubble.made = true;
  scene::Scene& s = c.scene;
  const std::string name = BubbleWindow(p);
  scene::Control& window = s.Add(name, -1, scene::ControlKind::Window, "", name);
  s.SetText(window, kBubbleCaption);
  // The window takes its picture's size; the desktop shapes it to the picture's outline.
  s.SetPicture(window, kPhraseBubblePictures + p);
  // The size must be set before the moves below, which derive the waiting place and the label's
  // room from it.
  window.w = kPhraseBubbleWidth * kTwipsPerPixel;
  window.h = kPhraseBubbleHeight * kTwipsPerPixel;
  const BubblePlace& place = kBubblePlaces[p];
  const scene::Control& form = s.At(scene::kMainForm);
  const double sx = c.shell.ScaleX, sy = c.shell.ScaleY;
  if (p <= 1) {
    s.Move(window, -window.w, form.y + place.top * sy);
  } else {
    s.Move(window, form.x + place.left * sx, -window.h);
  }
  scene::Control& label = s.Add("labPhrase", -1, scene::ControlKind::Label, name, name);
  const double labelLeft = place.labelLeft * sx, labelTop = place.labelTop * sy;
  s.Move(label, labelLeft, labelTop, window.w - labelLeft - 14 * kTwipsPerPixel,
         window.h - labelTop - 10 * kTwipsPerPixel);
  s.SetText(label, "  ");
  s.SetFontSize(label, 10.5);
  s.SetVisible(label, true);
  // Fully transparent before it becomes visible, so nothing flashes up ahead of the first fade.
  s.SetOpacity(window, 0);
  s.SetVisible(window, true);
  s.BringToFront(window);
}

// `perc` is stored afresh for each phrase because the fade-out counts it down to nothing.
void showMe(Client& c, int seat, std::string_view phrase, int perc, int fadeIn, int fadeOut, int showTime) {
  if (!ValidBubble(seat) || !BubbleOf(c, seat).made) return;
  scene::Scene& s = c.scene;
  const std::string name = BubbleWindow(seat);
  scene::Control& window = s.At(name, -1, name);
  const scene::Control& form = s.At(scene::kMainForm);
  const BubblePlace& place = kBubblePlaces[seat];
  s.Move(window, form.x + place.left * c.shell.ScaleX, form.y + place.top * c.shell.ScaleY);
  PhraseBubble& bubble = BubbleOf(c, seat);
  bubble.perc = perc;
  bubble.fadeIn = fadeIn;
  bubble.fadeOut = fadeOut;
  bubble.showTime = showTime;
  // Text from another player: the label shows it as plain text, whatever it holds.
  s.SetText(s.At("labPhrase", -1, name), phrase);
  bubble.counter = 0;
  c.tmrFadeIn[static_cast<std::size_t>(seat)]->SetEnabled(true);
}

// With 210, 8, 4 and 2000, opacity climbs 8, 16 and so on to 208, then holds while the counter is
// at most 2210. At 2216, the 277th tick, `perc` starts falling by 4. `showTime` is thus measured
// in counter steps, about 250 ticks here, not in milliseconds.
void BubbleFadeTick(Client& c, int p) {
  if (!ValidBubble(p) || !BubbleOf(c, p).made) return;
  PhraseBubble& b = BubbleOf(c, p);
  scene::Scene& s = c.scene;
  const std::string name = BubbleWindow(p);
  scene::Control& window = s.At(name, -1, name);
  const auto applyOpacity = [&](int value) {
    if (value >= 0 && value <= 255) s.SetOpacity(window, value);
  };
  b.counter += b.fadeIn;
  if (b.counter < b.perc) {
    applyOpacity(b.counter);
    return;
  }
  if (b.counter <= b.perc + b.showTime) return;
  b.perc -= b.fadeOut;
  applyOpacity(b.perc);
  // From 210 in steps of 4, `perc` passes 2 and ends at -2, which `applyOpacity` ignores.
  if (b.perc > 1) return;
  c.tmrFadeIn[static_cast<std::size_t>(p)]->SetEnabled(false);
  s.SetText(s.At("labPhrase", -1, name), "");
  MoveOffScreen(c, p, 2);
  // Hidden between bubbles: a top-most window only moved off the screen may still show a sliver of itself
  // above the table and other programs where the desktop draws no shadows.
  s.SetVisible(window, false);
}

// The last fade left the window hidden and `showMe` does not show it, so it is made visible here
// first.
void ShowPhraseBubble(Client& c, int p, std::string_view phrase) {
  if (!ValidBubble(p)) return;
  PrepareBubble(c, p);
  const std::string name = BubbleWindow(p);
  c.scene.SetVisible(c.scene.At(name, -1, name), true);
  showMe(c, p, phrase, 210, 8, 4, 2000);
}

// Clearing `made` turns `showMe` and late ticks into no-ops until `PrepareBubble` runs again.
void CloseSpeechBubbles(Client& c) {
  for (int p = 0; p < 4; ++p) {
    PhraseBubble& b = BubbleOf(c, p);
    if (!b.made) continue;
    c.tmrFadeIn[static_cast<std::size_t>(p)]->SetEnabled(false);
    b.made = false;
    const std::string name = BubbleWindow(p);
    scene::Control& window = c.scene.At(name, -1, name);
    c.scene.SetVisible(window, false);
    c.scene.SetText(c.scene.At("labPhrase", -1, name), "");
  }
}

}  // namespace qimbo::table
