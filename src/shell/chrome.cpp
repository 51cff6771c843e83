#include "shell/chrome.h"

#include <array>

#include "chat/chat_display.h"
#include "chat/phrases.h"
#include "shell/exit_dialogs.h"
#include "shell/session.h"
#include "state/client.h"
#include "state/pictures.h"

namespace qimbo::shell {

namespace {

using scene::ControlKind;

// The title buttons' looks, as the elements of their control arrays hold them.
constexpr int kNormal = 1;
constexpr int kLit = 2;
constexpr int kPressed = 3;

constexpr double kButtonSize = 240;  // twips
constexpr double kTitleBand = 300;
constexpr double kSideBand = 120;

// The artwork `Skin` is 690 x 3300 twips: corners and edges of the title band on top (300 high), of the sides
// (120 wide) and of the bottom band (120 high). Its middle is never painted: the table covers it.
struct Piece {
  int sx, sy, sw, sh;
};
constexpr std::array<Piece, 8> kSkinPieces = {{
    {0, 0, 120, 300},       // top-left corner
    {120, 0, 120, 300},     // top edge
    {570, 0, 120, 300},     // top-right corner
    {0, 300, 120, 2880},    // left edge
    {570, 300, 120, 2880},  // right edge
    {0, 3180, 120, 120},    // bottom-left corner
    {120, 3180, 120, 120},  // bottom edge
    {570, 3180, 120, 120},  // bottom-right corner
}};

bool IsTitleButton(std::string_view name) {
  return name == kMinimiseButton || name == kCloseButton;
}

void ShowLook(Client& c, std::string_view button, int look) {
  scene::Scene& s = c.scene;
  s.SetPicture(s.At(button, 0), s.At(button, look).picture);
}

void CreateTitleButton(scene::Scene& s, std::string_view name, int firstPicture, std::string_view tip) {
  scene::Control& button = s.Add(name, 0, ControlKind::Image, scene::kMainForm);
  button.w = button.h = kButtonSize;
  button.tip = tip;
  button.picture = firstPicture;
  for (int look = kNormal; look <= kPressed; ++look) {
    scene::Control& element = s.Add(name, look, ControlKind::Image, scene::kMainForm);
    element.w = element.h = kButtonSize;
    element.picture = firstPicture + look - kNormal;
  }
}

}  // namespace

void CreateChromeControls(scene::Scene& s) {
  scene::Control& skin = s.Add("Skin", -1, ControlKind::Picture, scene::kMainForm);
  skin.w = 690;
  skin.h = 3300;
  skin.picture = table::kSkinPicture;
  // Design places for the framed window; the frame's painting places them again for the window's size.
  scene::Control& icon = s.Add("ImgIcon", -1, ControlKind::Image, scene::kMainForm);
  icon.stretch = true;
  icon.x = icon.y = 50;
  icon.w = icon.h = 240;
  scene::Control& caption = s.Add("lcaption", -1, ControlKind::Label, scene::kMainForm);
  caption.text = "Qimbo";
  caption.bold = true;
  caption.fontSize = 10.5;
  caption.x = 300;
  caption.y = 25;
  caption.w = 3000;
  caption.h = 255;
  scene::Control& strip = s.Add(kDragStrip, -1, ControlKind::Label, scene::kMainForm);
  strip.x = 290;
  strip.w = 14730;
  strip.h = kButtonSize + 50;
  CreateTitleButton(s, kMinimiseButton, table::kMinimisePictures, "最小化");
  CreateTitleButton(s, kCloseButton, table::kClosePictures, "关闭");
}

void PaintFrame(Client& c) {
  scene::Scene& s = c.scene;
  const scene::Control& form = s.At(scene::kMainForm);
  const int w = static_cast<int>(form.w);
  const int h = static_cast<int>(form.h);
  const int edge = static_cast<int>(kSideBand);
  const int band = static_cast<int>(kTitleBand);
  // Where each piece lands: stretched along the edges, the corners 1:1.
  const std::array<std::array<int, 4>, 8> targets = {{
      {0, 0, edge, band},
      {edge, 0, w - 2 * edge, band},
      {w - edge, 0, edge, band},
      {0, band, edge, h - band - edge},
      {w - edge, band, edge, h - band - edge},
      {0, h - edge, edge, edge},
      {edge, h - edge, w - 2 * edge, edge},
      {w - edge, h - edge, edge, edge},
  }};
  for (std::size_t i = 0; i < kSkinPieces.size(); ++i) {
    const Piece& p = kSkinPieces[i];
    const auto& t = targets[i];
    if (t[2] <= 0 || t[3] <= 0) continue;  // a window too small for this piece
    c.shell.paintedFrame.push_back({p.sx, p.sy, p.sw, p.sh, t[0], t[1], t[2], t[3]});
  }

  // The window always has its icon.
  scene::Control& icon = s.At("ImgIcon");
  s.SetPicture(icon, table::kIconPicture);
  s.Move(icon, 50, 50, 240, 240);
  s.SetVisible(icon, true);

  // The window has no border: its inner width is its width.
  scene::Control& close = s.At(kCloseButton, 0);
  s.Move(close, form.w - close.w - 70, 25);
  ShowLook(c, kCloseButton, kNormal);
  s.SetVisible(close, true);
  s.BringToFront(close);
  scene::Control& minimise = s.At(kMinimiseButton, 0);
  s.Move(minimise, close.x - minimise.w - 30, 25);
  ShowLook(c, kMinimiseButton, kNormal);
  s.SetVisible(minimise, true);
  s.BringToFront(minimise);

  scene::Control& strip = s.At(kDragStrip);
  s.Move(strip, 290, 0, minimise.x - 290, close.h + 50);
  s.SetVisible(strip, true);
  scene::Control& caption = s.At("lcaption");
  s.Move(caption, 300, 25);
  s.SetColor(caption, 0xFFFFFF);
  s.SetVisible(caption, true);
}

void OnTitleButtonHover(Client& c, std::string_view name) {
  if (!IsTitleButton(name) || !c.shell.TitleButtonsNormal) return;
  ShowLook(c, name, kLit);
  c.shell.TitleButtonsNormal = false;
}

void OnChromeSurfaceHover(Client& c) {
  if (c.shell.TitleButtonsNormal) return;
  c.shell.TitleButtonsNormal = true;
  ShowLook(c, kMinimiseButton, kNormal);
  ShowLook(c, kCloseButton, kNormal);
}

// A pressed or lit button is not in its normal look, whatever the pointer crossed while the button was held:
// the next move over the window puts it back.
void OnTitleButtonDown(Client& c, std::string_view name) {
  if (!IsTitleButton(name)) return;
  ShowLook(c, name, kPressed);
  c.shell.TitleButtonsNormal = false;
}

void OnTitleButtonUp(Client& c, std::string_view name) {
  if (!IsTitleButton(name)) return;
  ShowLook(c, name, kLit);
  c.shell.TitleButtonsNormal = false;
}

void OnMinimiseButtonClick(Client& c) {
  // The hide button minimises the window and hides every window over it (the boards, the chat log and
  // phrase window, the sound settings, both exit dialogs and the information pop-up) before it hands F1 on.
  HideTable(c);
}

void OnCloseButtonClick(Client& c) {
  ToggleExitDialog(c, ExitOpener::kCloseButton);
}

void OnDragStripPress(Client& c, MouseButton button) {
  if (button != MouseButton::kLeft) return;
  chat::HideChatLog(c);
  chat::HidePhraseWindow(c);
  c.platform.windows.StartSystemMove();
}

void OnMainWindowMoved(Client& c, double leftTwips, double topTwips) {
  scene::Control& form = c.scene.At(scene::kMainForm);
  if (form.x != leftTwips || form.y != topTwips) c.scene.Move(form, leftTwips, topTwips);
}

void OpenGameInformation(Client& c) {
  c.platform.windows.OpenWebAddress("https://" + c.shell.infoHost + "/gameinfo/index.php?game=zorb");
}

}  // namespace qimbo::shell
