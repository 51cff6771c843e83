#include "table/controls.h"

#include <string_view>

#include "scene/scene.h"

namespace qimbo::table {

using scene::ControlKind;

namespace {

void AddArray(scene::Scene& s, std::string_view name, int count, ControlKind kind) {
  for (int i = 0; i < count; ++i) s.Add(name, i, kind);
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

  // Design defaults of the labels the start-up changes.
  s.At("Location").fontSize = 12;
  s.At("Number").fontSize = 14;
  for (int i = 0; i < 2; ++i) {
    scene::Control& line = s.At("Sysmsg", i);
    line.fontSize = 9;
    line.visible = true;
  }
}

}  // namespace qimbo::table
