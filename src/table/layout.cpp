#include "table/layout.h"

#include <algorithm>
#include <string>
#include <utility>

#include "items/item_flow.h"
#include "scene/control.h"
#include "state/client.h"
#include "state/pictures.h"
#include "table/geometry.h"
#include "table/sprites.h"
#include "table/wall_layout.h"

namespace qimbo::table {

namespace {

// Where the dealer's badge stands on the table as laid out (design pixels): beside the left seat's panel. The
// badge moves to the dealer of each hand; the clocks keep to this place.
constexpr ScreenRect kBadgeHome = {12, 117, 45, 26};
// The small table's background has the badge's place drawn on it, in its own pixels.
constexpr ScreenRect kSmallBadgePlace = {6, 192, 0, 0};

bool Small(const Client& c) {
  return c.shell.ScaleX < 1.0;
}

void WildTilePanel(Client& c) {
  scene::Scene& s = c.scene;
  scene::Control& banner = s.At("imgShowHuangGang");
  PlaceScaled(c, banner, 892, 229, 125, 37);
  s.SetVisible(banner, false);
  s.SetStretch(banner, true);
  scene::Control& frame = s.At("HunFrame");
  PlaceScaled(c, frame, 892, 92, 125, 137);
  LoadGifPicture(c, kWildPanelPicture, frame);
  s.SetVisible(frame, true);
  scene::Control& indicator = s.At("HunPi_Image");
  PlaceScaled(c, indicator, 892 + 24, 92 + 64, 41, 53);
  scene::Control& wild = s.At("Hun_Image");
  PlaceScaled(c, wild, 892 + 24 + 41, 92 + 64, 41, 53);
  for (scene::Control* image : {&indicator, &wild}) {
    s.SetStretch(*image, true);
    s.BringToFront(*image);
    s.SetVisible(*image, false);
  }
}

void Avatars(Client& c) {
  PlaceScaled(c, c.scene.At("Tou", 0), 10, 668, 85, 90);
  const double xs[] = {7, 350, 693};
  for (int p = 1; p <= 3; ++p) PlaceScaled(c, c.scene.At("Tou", p), xs[p - 1], 15, 70, 62);
  for (int p = 0; p < 4; ++p) {
    scene::Control& avatar = c.scene.At("Tou", p);
    c.scene.SetStretch(avatar, true);
    c.scene.SetVisible(avatar, true);
  }
}

void MainButtons(Client& c) {
  scene::Scene& s = c.scene;
  c.view.ButtonLocked.fill(0);
  c.view.ButtonLocked[2] = -1;  // nobody may start before the table has its players
  c.view.buttonHover.fill(false);
  for (int i = 0; i < 9; ++i) {
    scene::Control& b = s.At("AnNiu", i);
    // Pair 3 (continue) is shown on the start button later, so the buttons from 3 on use the pair after
    // theirs.
    LoadGifPicture(c, c.pictures.ButtonPictures[static_cast<std::size_t>(i < 3 ? 2 * i : 2 * i + 2)], b);
    double x = 0, y = 0;
    if (i == 0) {
      x = 573, y = 730;
    } else if (i <= 4) {
      x = 648 + 70 * (i - 1), y = 699;
    } else {
      x = 648 + 70 * (i - 5), y = 731;
    }
    PlaceScaled(c, b, x, y, i == 0 ? 50 : 60, 30);
    s.SetVisible(b, true);
    s.SetEnabled(b, true);
    s.BringToFront(b);
  }
}

void LocationStrip(Client& c) {
  scene::Scene& s = c.scene;
  MoveScaled(c, s.At("Location"), 760, 668);
  PlaceScaled(c, s.At("imgword1"), 640, 659, 57, 13);
  PlaceScaled(c, s.At("imgword2"), 640, 675, 57, 13);
  LoadGifPicture(c, 500, s.At("imgword1"));
  LoadGifPicture(c, 502, s.At("imgword2"));
  s.SetVisible(s.At("imgword1"), true);
  s.SetVisible(s.At("imgword2"), true);
  scene::Control& strip = s.At("imgLocation");
  PlaceScaled(c, strip, 632, 654, 394, 39);
  s.SetStretch(strip, true);
  scene::Control& location = s.At("Location");
  location.w = SX(c, 170), location.h = SY(c, 20);
}

void ReadyMarks(Client& c) {
  const double places[4][2] = {{460, 630}, {60, 280}, {460, 88}, {900, 280}};
  for (int p = 0; p < 4; ++p) {
    scene::Control& mark = c.scene.At("OK", p);
    PlaceScaled(c, mark, places[p][0], places[p][1], 40, 40);
    LoadGifPicture(c, kReadyMarkPicture, mark);
    c.scene.SetStretch(mark, true);
    c.scene.SetVisible(mark, false);
  }
  for (int p = 0; p < 4; ++p) {
    scene::Control& mark = c.scene.At("imgTing", p);
    mark.w = SX(c, 32), mark.h = SY(c, 32);
    LoadGifPicture(c, kReadyHandPicture, mark);
    c.scene.SetVisible(mark, false);
  }
  PlaceReadyHandMarks(c);
}

void Bubbles(Client& c) {
  scene::Scene& s = c.scene;
  // The declaration bubbles 0-2 and the answer bubbles 3-5 stand in the same places and take the same square,
  // which keeps the right-hand one (936 across) on the table. The declaration bubbles are empty; the word
  // picture goes inside them, so it is sized to fit the square wherever the bubble stands.
  for (int i = 0; i < 6; ++i) {
    scene::Control& bubble = s.At("Speak", i);
    bubble.w = SX(c, 81), bubble.h = SY(c, 81);
    if (i < 3) LoadGifPicture(c, kDeclarationBubblePictures + i, bubble);
    s.SetStretch(bubble, true);
    s.SetVisible(bubble, false);
  }
  MoveScaled(c, s.At("Speak", 0), 8, 280);
  PlaceTopBubble(c, 1);
  MoveScaled(c, s.At("Speak", 2), 936, 280);
  MoveScaled(c, s.At("Speak", 3), 8, 280);
  PlaceTopBubble(c, 4);
  MoveScaled(c, s.At("Speak", 5), 936, 280);
  scene::Control& word = s.At("Words");
  word.w = SX(c, 56), word.h = SY(c, 28);
  s.SetStretch(word, true);
  s.SetVisible(word, false);
}

void OptionButtons(Client& c) {
  scene::Scene& s = c.scene;
  PlaceScaled(c, s.At("operZ", 0), 430, 461, 66, 38);
  PlaceScaled(c, s.At("operZ", 1), 430, 461, 66, 38);
  PlaceScaled(c, s.At("operZ", 2), 430 + 66 + 5, 461, 66, 38);
  for (int i = 0; i < 3; ++i) {
    scene::Control& option = s.At("operZ", i);
    s.SetStretch(option, true);
    s.SetVisible(option, false);
    s.SetEnabled(option, false);
  }
  const scene::Control& first = s.At("operZ", 0);
  const scene::Control& third = s.At("operZ", 2);
  s.Move(s.At("imgHuangGang"), first.x, first.y, first.w, first.h);
  s.Move(s.At("imgBuHuangGang"), third.x, third.y, third.w, third.h);
  LoadGifPicture(c, 452, s.At("imgHuangGang"));
  LoadGifPicture(c, 454, s.At("imgBuHuangGang"));
  s.SetVisible(s.At("imgHuangGang"), false);
  s.SetVisible(s.At("imgBuHuangGang"), false);
}

// The dealer plaque and its wind stand in the left column just under the left seat's avatar, the compass
// below them. The countdown clocks are placed from the plaque: the left seat's 20 below it (above the
// compass), the top seat's 40 above its top, which keeps that clock between the top avatar and the top wall.
// The same places at both scales.
}  // namespace

ScreenRect DealerBadgeDesignHome(const Client& c) {
  return {SX(c, kBadgeHome.x), SY(c, kBadgeHome.y), SX(c, kBadgeHome.w), SY(c, kBadgeHome.h)};
}

ScreenRect DealerBadgeHome(const Client& c) {
  ScreenRect home = DealerBadgeDesignHome(c);
  if (Small(c)) home.x = kSmallBadgePlace.x, home.y = kSmallBadgePlace.y;
  return home;
}

void PlaceDealerBadge(Client& c, int p) {
  if (!model::ValidPosition(p)) return;
  scene::Scene& s = c.scene;
  const scene::Control& avatar = s.At("Tou", p);
  scene::Control& badge = s.At("Host");
  const double x = avatar.x + avatar.w + SX(c, 4);
  const double y = avatar.y + (avatar.h - badge.h) / 2;
  s.Move(badge, x, y);
  s.Move(s.At("Zhuang"), x + SX(c, 50), y);
}

namespace {

void DealerMarks(Client& c) {
  scene::Scene& s = c.scene;
  PlaceScaled(c, s.At("ZhiNan"), 8, 203, 77, 77);
  s.SetStretch(s.At("ZhiNan"), true);
  s.SetVisible(s.At("ZhiNan"), false);
  scene::Control& host = s.At("Host");
  PlaceScaled(c, host, kBadgeHome.x, kBadgeHome.y, kBadgeHome.w, kBadgeHome.h);
  LoadGifPicture(c, kDealerPicture, host);
  s.SetStretch(host, true);
  PlaceScaled(c, s.At("Zhuang"), 62, 117, 30, 26);
  s.SetFontSize(s.At("Zhuang"), 12);
}

void BankButton(Client& c) {
  scene::Control& bank = c.scene.At("Bank");
  LoadGifPicture(c, 450, bank);
  PlaceScaled(c, bank, 699, 658, 55, 31);
  c.scene.SetVisible(bank, true);
  c.scene.BringToFront(bank);
  items::PlaceItemControls(c);
}

void CountdownClock(Client& c) {
  scene::Scene& s = c.scene;
  const ScreenRect host = DealerBadgeHome(c);
  scene::Control& clock = s.At("Time_Img");
  const double x = Small(c) ? s.At("ZhiNan").x : host.x - SX(c, 10);
  s.Move(clock, x, host.y + host.h + SY(c, 10), SX(c, 81), SY(c, 38));
  LoadGifPicture(c, kClockPicture, clock);
  s.SetStretch(clock, true);
  scene::Control& number = s.At("Number");
  number.w = SX(c, 24), number.h = SY(c, 24);
  PlaceClockNumber(c);
  if (Small(c)) {
    s.SetFontSize(number, 12);
    s.Move(number, number.x + 2, number.y);
  }
  ReachClockEdge(c);
  s.SetVisible(clock, false);
  s.SetVisible(number, false);
}

void ClaimButtons(Client& c) {
  scene::Scene& s = c.scene;
  double x = SX(c, 358);
  for (int i = 0; i < 7; ++i) {
    scene::Control& b = s.At("Operation", i);
    if (i < 5) {
      LoadGifPicture(c, c.pictures.ClaimButtonPictures[static_cast<std::size_t>(3 * i)], b);
      s.Move(b, x, SY(c, 461), SX(c, 50), SY(c, 71));
      x += s.At("Operation", 0).w;
    } else {
      LoadGifPicture(c, i == 5 ? 504 : 505, b);
      s.Move(b, SX(c, 358), SY(c, 461), SX(c, 50), SY(c, 71));
    }
    s.SetEnabled(b, false);
    s.SetVisible(b, false);
  }
  // The buttons' key letters stand just above each button's corner, off the button so that they never take
  // its click; 上台 and 独暴 share the chow button's place, so 独暴's letter takes the other corner.
  for (int i = 0; i < 7; ++i) {
    const scene::Control& b = s.At("Operation", i);
    scene::Control& hint = s.At("KeyHint", i);
    const double w = SX(c, 12), h = SY(c, 14);
    s.Move(hint, i == 6 ? b.x : b.x + b.w - w, b.y - h, w, h);
    s.SetEnabled(hint, false);  // a pointer on the letter is a pointer on the bare table
    s.SetVisible(hint, false);
  }
  // The chow and kong choices show own-hand tiles at four fifths of their size over the claim buttons.
  for (const auto& [name, count] : {std::pair{"Chi", 6}, std::pair{"Gang", 5}}) {
    for (int i = 0; i < count; ++i) {
      scene::Control& choice = s.At(name, i);
      PlaceScaled(c, choice, 358, 461, 0.8 * 48, 0.8 * 78);
      s.SetStretch(choice, true);
      s.SetVisible(choice, false);
    }
  }
}

// The dice: the two thrown at the table's middle, and the sixteen faces kept hidden as the pictures they
// show.
void Dice(Client& c) {
  scene::Scene& s = c.scene;
  for (int i = 0; i < 16; ++i) {
    scene::Control& die = s.At("SZ_Image", i);
    LoadGifPicture(c, c.pictures.DicePictures[static_cast<std::size_t>(i)], die);
    PlaceScaled(c, die, 400, 344, 50, 56);
    s.SetVisible(die, false);
  }
  for (int i = 0; i < 2; ++i) {
    scene::Control& die = s.At("Sai_Image", i);
    PlaceScaled(c, die, i == 0 ? 400 : 560, 344, 50, 56);
    LoadGifPicture(c, c.pictures.DicePictures[0], die);
    s.SetVisible(die, false);
  }
}

// The random seat change: its picture and caption, and the advertisement panel under them.
void SeatChange(Client& c) {
  scene::Scene& s = c.scene;
  scene::Control& picture = s.At("ImgShuffle");
  PlaceScaled(c, picture, 136, 520, 300, 60);
  LoadGifPicture(c, kSeatChangePicture, picture);
  s.SetStretch(picture, true);
  PlaceScaled(c, s.At("LblShuffle"), 136, 526, 300, 24);
  s.Move(s.At("WebBrowser2"), picture.x, picture.y + picture.h, picture.w, 2 * picture.h);
  scene::Control& small = s.At("Pic2");
  if (small.w <= 0) s.Move(small, 0, 0, 800, 600);
}

void LowerStrip(Client& c) {
  scene::Scene& s = c.scene;
  if (Small(c)) {
    const double h = (26 * c.shell.ScaleY + 4) / 2;
    const double y0 = 696 * c.shell.ScaleY - 2;
    s.Move(s.At("Sysmsg", 0), SX(c, 312), y0, SX(c, 281), h);
    s.Move(s.At("Sysmsg", 1), SX(c, 312), y0 + h, SX(c, 281), h);
  } else {
    s.Move(s.At("Sysmsg", 0), SX(c, 312), SY(c, 696), SX(c, 281), 13);
    s.Move(s.At("Sysmsg", 1), SX(c, 312), SY(c, 709), SX(c, 281), 13);
  }
  s.SetVisible(s.At("Sysmsg", 0), true);
  s.SetVisible(s.At("Sysmsg", 1), true);
  PlaceScaled(c, s.At("Lbchat"), 594, 694, 25, 33);
  s.SetVisible(s.At("Lbchat"), true);
  s.SetFontSize(s.At(scene::kMainForm), 10);

  PlaceScaled(c, s.At("Chat"), 312, 732, 250, 33);
  s.SetVisible(s.At("Chat"), true);
  scene::Control& bird = s.At("Bird");
  PlaceScaled(c, bird, 936, 680, 82, 80);
  LoadGifPicture(c, kBirdPicture, bird);
  s.SetStretch(bird, true);
  s.SetVisible(bird, true);
  s.BringToFront(bird);
  scene::Control& web = s.At("WebBrowser1");
  s.Move(web, bird.x + 2, bird.y + 2, SX(c, 82), SY(c, 80));
  s.SetVisible(web, false);
}

void MultiplierStrip(Client& c) {
  scene::Scene& s = c.scene;
  const double extra = Small(c) ? 8 : 0;
  // The captions beside the base score and the wealth multiplier. The wealth caption is a thin strip: the own
  // turn's clock stands just under it.
  PlaceScaled(c, s.At("imgBeishu"), 4, 585, 48, 24);
  LoadGifPicture(c, kBaseScorePicture, s.At("imgBeishu"));
  PlaceScaled(c, s.At("Imgwealth"), 4, 617, 48, 13);
  LoadGifPicture(c, kWealthPicture, s.At("Imgwealth"));
  for (const char* name : {"imgBeishu", "Imgwealth"}) s.SetStretch(s.At(name), true);
  // The numbers keep their 18-point type on the small table too: their boxes are sized for the type.
  scene::Control& base = s.At("lblDifen");
  s.Move(base, SX(c, 56) + extra, SY(c, 586), 48, 30);
  s.SetFontSize(base, 18);
  scene::Control& wealth = s.At("lbwealth");
  s.Move(wealth, SX(c, 56) + extra, SY(c, 617), 48, 30);
  s.SetFontSize(wealth, 18);
  const double diceY = Small(c) ? 553 : 559;
  PlaceScaled(c, s.At("imgsezi", 0), 18, diceY, 24, 24);
  s.Move(s.At("imgsezi", 1), SX(c, 48) + (Small(c) ? 3 : 0), SY(c, diceY), SX(c, 24), SY(c, 24));
  static constexpr const char* kRuleBanners[] = {"骰子点数加倍", "最少金币定倍数", "个人金币数封顶"};
  for (int i = 0; i < 3; ++i) {
    scene::Control& banner = s.At("lbfont", i);
    s.Move(banner, SX(c, 424) - (Small(c) ? 10 : 0), SY(c, 280 + 32 * i), SX(c, 180), SY(c, 24));
    s.SetText(banner, kRuleBanners[i]);
    s.SetVisible(banner, false);
  }
  for (const char* name : {"imgBeishu", "lblDifen", "Imgwealth", "lbwealth"}) s.SetVisible(s.At(name), false);
  for (int i = 0; i < 2; ++i) s.SetVisible(s.At("imgsezi", i), false);
  c.view.WealthMultipliers.fill(0);
}

}  // namespace

void PlaceTopBubble(Client& c, int index) {
  const scene::Control& avatar = c.scene.At("Tou", 2);
  c.scene.Move(c.scene.At("Speak", index), avatar.x + 0.8 * avatar.w - SX(c, 60),
               avatar.y + 0.8 * avatar.h + SY(c, 65));
}

void PlaceSeatLabels(Client& c) {
  const double places[4][4] = {{181, 700, 724, 744}, {165, 15, 40, 64}, {509, 15, 40, 64}, {852, 15, 40, 64}};
  // Each label reaches to the next one below it; the own panel's stop short of the ticker lines, the others'
  // short of the next avatar (and of the top seat's clock under the left panel's level).
  for (int p = 0; p < 4; ++p) {
    const double w = p == 0 ? 125 : 160;
    const double bottom = p == 0 ? 764 : 84;
    PlaceScaled(c, c.scene.At("Nid", p), places[p][0], places[p][1], w, places[p][2] - places[p][1]);
    PlaceScaled(c, c.scene.At("Cash", p), places[p][0], places[p][2], w, places[p][3] - places[p][2]);
    PlaceScaled(c, c.scene.At("Level", p), places[p][0], places[p][3], w, bottom - places[p][3]);
    for (const char* name : {"Nid", "Cash", "Level"}) c.scene.SetVisible(c.scene.At(name, p), true);
    if (Small(c)) {
      // The small table's side panels are narrow: coins and levels in a smaller type.
      c.scene.SetFontSize(c.scene.At("Level", p), 8);
      if (p > 0) c.scene.SetFontSize(c.scene.At("Cash", p), 8);
    }
  }
}

void PlaceReadyHandMarks(Client& c) {
  scene::Scene& s = c.scene;
  MoveScaled(c, s.At("imgTing", 1), Small(c) ? 70 : 95, 300);
  MoveScaled(c, s.At("imgTing", 2), 460, 175);
  MoveScaled(c, s.At("imgTing", 3), 770, 300);
  MoveScaled(c, s.At("imgTing", 0), 440, 550);
}

void PlaceOwnClock(Client& c) {
  // 200 twips (a form's measure: 13 1/3 pixels on the full table) under the wealth caption's top, which puts
  // the clock just under the caption; read as 200 table pixels it would land below the table.
  const scene::Control& wealth = c.scene.At("Imgwealth");
  c.scene.Move(c.scene.At("Time_Img"), wealth.x, wealth.y + SY(c, 200.0 / scene::kTwipsPerPixel));
}

void PlaceClockNumber(Client& c) {
  const scene::Control& clock = c.scene.At("Time_Img");
  c.scene.Move(c.scene.At("Number"), clock.x + SX(c, 48), clock.y + SY(c, 5));
  ReachClockEdge(c);
}

void ReachClockEdge(Client& c) {
  const scene::Control& clock = c.scene.At("Time_Img");
  scene::Control& number = c.scene.At("Number");
  const double w = std::max(SX(c, 24), clock.x + clock.w - number.x);
  if (w != number.w) c.scene.Move(number, number.x, number.y, w, number.h);
}

void ShowClockInFront(Client& c) {
  for (const char* name : {"Time_Img", "Number"}) {
    scene::Control& control = c.scene.At(name);
    c.scene.SetVisible(control, true);
    c.scene.BringToFront(control);
  }
}

void ShowWealthNumber(Client& c, long long number, bool tableOpening) {
  scene::Control& label = c.scene.At("lbwealth");
  const bool large = number < 100;
  double left = SX(c, large ? 56 : 52);
  double top = SY(c, large ? 618 : 622);
  if (Small(c)) {
    left += large ? 8 : 10;
    top = SY(c, large ? 620 : 623);
  } else if (tableOpening) {
    top = SY(c, large ? 616 : 619);
  }
  c.scene.SetFontSize(label, large ? 18 : 13);
  c.scene.Move(label, left, top);
  c.scene.SetText(label, std::to_string(number));
}

void LayoutTable(Client& c) {
  WildTilePanel(c);
  Avatars(c);
  MainButtons(c);
  PlaceSeatLabels(c);
  LocationStrip(c);
  ReadyMarks(c);
  Bubbles(c);
  OptionButtons(c);
  for (int i = 1; i < 8; ++i) c.scene.SetVisible(c.scene.At("img_ShangTai", i), false);
  DealerMarks(c);
  BankButton(c);
}

void CreateSprites(Client& c) {
  scene::Scene& s = c.scene;
  s.SetVisible(s.At("ZhiNan"), false);
  CountdownClock(c);
  ClaimButtons(c);
  for (int n = 1; n < 136; ++n) s.BringToFront(Sprite(c, n));
  s.BringToFront(Sprite(c, 0));
  // The sprites stand as the wall from the start (hidden), so every one has its place and size before the
  // first hand, and the tile sizes are the wall's.
  LayoutWall(c);
  Dice(c);
  SeatChange(c);
  for (int i = 0; i < 8; ++i) PlaceScaled(c, s.At("img_ShangTai", i), 0, 0, 36, 50);
  LowerStrip(c);
  MultiplierStrip(c);
}

}  // namespace qimbo::table
