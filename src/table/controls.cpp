#include "table/controls.h"

#include <string_view>

#include "items/item_flow.h"
#include "results/boards.h"
#include "scene/scene.h"

namespace qimbo::table {

using scene::ControlKind;

namespace {

void AddArray(scene::Scene& s, std::string_view name, int count, ControlKind kind) {
  for (int i = 0; i < count; ++i) s.Add(name, i, kind);
}

// The player information pop-up: a caption and a value label per line of the player's profile.
void CreateInformationWindow(scene::Scene& s) {
  static constexpr const char* kCaptions[] = {"玩家昵称", "性    别", "所 在 地", "积    分", "信 用 度",
                                              "登录次数", "掉线次数", "胜场次数", "败场次数"};
  constexpr std::string_view kWindow = "Information";
  scene::Control& window = s.Add(kWindow, -1, ControlKind::Window, "", kWindow);
  window.visible = false;
  window.w = 3600;  // twips, like the main window
  window.h = 3300;
  for (int i = 0; i < 9; ++i) {
    scene::Control& caption = s.Add("Caption", i, ControlKind::Label, kWindow, kWindow);
    caption.x = 120;
    caption.y = 120 + 330 * i;
    caption.w = 1150;
    caption.h = 300;
    caption.text = kCaptions[i];
    caption.fontSize = 12;
    caption.visible = true;
    scene::Control& value = s.Add("Inf", i, ControlKind::Label, kWindow, kWindow);
    value.x = 1350;
    value.y = caption.y;
    value.w = 2130;
    value.h = 300;
    value.fontSize = 12;
    value.visible = true;
  }
}

// A pop-up window with its caption strip `Label1` on top (a click on it closes the window) and the lists
// below it, all in twips of the window.
scene::Control& CreateStripWindow(scene::Scene& s, std::string_view name, std::string_view caption, double w,
                                  double h) {
  scene::Control& window = s.Add(name, -1, ControlKind::Window, "", name);
  window.visible = false;
  window.w = w;
  window.h = h;
  window.text = caption;
  scene::Control& strip = s.Add("Label1", -1, ControlKind::Label, name, name);
  strip.x = 0;
  strip.y = 0;
  strip.w = w;
  strip.h = 300;
  strip.text = caption;
  strip.fontSize = 9;
  strip.bold = true;
  strip.color = 0x5A3A10;
  strip.visible = true;
  return window;
}

scene::Control& AddWindowList(scene::Scene& s, std::string_view window, std::string_view name, double w,
                              double h) {
  scene::Control& list = s.Add(name, -1, ControlKind::List, window, window);
  list.x = 60;
  list.y = 330;
  list.w = w - 120;
  list.h = h - 390;
  list.fontSize = 9;
  list.backColor = 0xFFFDF2;
  return list;
}

// The chat log `Talk`: every chat line of the table, 44 columns wide.
void CreateChatLogWindow(scene::Scene& s) {
  constexpr double kW = 4500, kH = 2700;
  CreateStripWindow(s, "Talk", "聊天", kW, kH);
  AddWindowList(s, "Talk", "Text1", kW, kH).visible = true;
}

// The phrase window `huifu`: the two phrase lists, one shown at a time in the same place.
void CreatePhraseWindow(scene::Scene& s) {
  constexpr double kW = 3600, kH = 3300;
  CreateStripWindow(s, "huifu", "短语", kW, kH);
  AddWindowList(s, "huifu", "List1", kW, kH);
  AddWindowList(s, "huifu", "List2", kW, kH).tip = "双击后发送你想说的话";
}

}  // namespace

void CreateControls(scene::Scene& s) {
  scene::Control& form = s.Add(scene::kMainForm, -1, ControlKind::Window, "");
  form.text = "zorb";
  form.minimized = true;  // the window's design state until start-up shows it
  s.Add("Pic1", -1, ControlKind::Picture, scene::kMainForm);
  s.Add("Pic2", -1, ControlKind::Picture);

  // Tiles first, so everything placed later stands in front of the wall by default.
  AddArray(s, "MJ_Image", 136, ControlKind::Image);
  AddArray(s, "SZ_Image", 16, ControlKind::Image);
  for (std::string_view name :
       {"HunFrame", "Hun_Image", "HunPi_Image", "imgShowHuangGang", "ZhiNan", "Host", "Time_Img", "Words",
        "imgHuangGang", "imgBuHuangGang", "imgLocation", "imgword1", "imgword2", "Bank", "Bird", "imgBeishu",
        "Imgwealth", "ImgShuffle"}) {
    s.Add(name, -1, ControlKind::Image);
  }
  for (std::string_view name :
       {"Zhuang", "Number", "Location", "Lbchat", "lblDifen", "lbwealth", "LblShuffle"}) {
    s.Add(name, -1, ControlKind::Label);
  }
  s.Add("Chat", -1, ControlKind::TextBox);
  AddArray(s, "Operation", 7, ControlKind::Button);
  AddArray(s, "AnNiu", 9, ControlKind::Button);
  AddArray(s, "Tou", 4, ControlKind::Image);
  AddArray(s, "Nid", 4, ControlKind::Label);
  AddArray(s, "Cash", 4, ControlKind::Label);
  AddArray(s, "Level", 4, ControlKind::Label);
  AddArray(s, "OK", 4, ControlKind::Image);
  AddArray(s, "Speak", 6, ControlKind::Image);
  AddArray(s, "img_ShangTai", 8, ControlKind::Image);
  AddArray(s, "operZ", 3, ControlKind::Button);
  AddArray(s, "imgTing", 4, ControlKind::Image);
  AddArray(s, "Sysmsg", 2, ControlKind::List);
  AddArray(s, "imgsezi", 2, ControlKind::Image);
  AddArray(s, "lbfont", 3, ControlKind::Label);
  AddArray(s, "Sai_Image", 2, ControlKind::Image);
  AddArray(s, "Chi", 6, ControlKind::Image);
  AddArray(s, "Gang", 5, ControlKind::Image);
  // The claim buttons' key letters, shown by the player's actions while a button takes its key.
  AddArray(s, "KeyHint", 7, ControlKind::Label);
  items::CreateItemControls(s);
  s.Add("WebBrowser1", -1, ControlKind::Picture);
  s.Add("WebBrowser2", -1, ControlKind::Picture);
  CreateInformationWindow(s);
  results::CreateScoreBoard(s);
  results::CreateHeroBoard(s);
  CreateChatLogWindow(s);
  CreatePhraseWindow(s);

  // Design defaults of the labels the start-up changes.
  s.At("Location").fontSize = 12;
  s.At("Number").fontSize = 14;
  s.At("Number").fitLines = true;  // a countdown's seconds are never cut to "…"
  for (int i = 0; i < 2; ++i) {
    scene::Control& line = s.At("Sysmsg", i);
    line.fontSize = 9;
    line.visible = true;
  }
}

}  // namespace qimbo::table
