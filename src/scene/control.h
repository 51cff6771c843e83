#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qimbo::scene {

enum class ControlKind { Window, Picture, Image, Label, Button, List, TextBox };

// How a label sets its text within its box, numbered as the item component's label styles number them.
enum class TextAlign { Left = 0, Right = 1, Center = 2 };

// The main window places its controls in twips, fifteen to a pixel.
inline constexpr int kTwipsPerPixel = 15;

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kGreen = 0x00FF00;

// One control of a window: a picture, label, list or button as the table window shows it. Positions are in
// twips on the main window itself and in placed pixels (design pixels times the table scale) inside the table
// picture.
struct Control {
  std::string window;  // "MainForm" or a pop-up window's name
  std::string name;    // "MJ_Image", "Sysmsg", ...
  int index = -1;      // element of a control array, -1 for a single control
  ControlKind kind = ControlKind::Image;
  std::string parent;  // the container it is placed in ("Pic1" for the table's controls)

  double x = 0, y = 0, w = 0, h = 0;
  bool visible = false;
  bool enabled = true;
  bool stretch = false;
  int picture = -1;  // picture id, -1 none
  std::string text;
  std::vector<std::string> lines;  // list boxes
  int scrollRow = -1;  // list boxes: the line scrolled into view (-1: the list shows from its top)
  int topRow = -1;     // list boxes: the first line shown since the player scrolled (-1: not scrolled back)
  std::uint32_t color = kBlack;
  double fontSize = 9;
  bool bold = false;
  TextAlign align = TextAlign::Left;   // labels: the text's place across the box (buttons are centred)
  std::uint32_t backColor = 0xFFFFFF;  // under a list's lines
  bool fixedPitch = false;             // a list whose lines are padded into columns with blanks
  bool fitLines = false;               // a list's lines or a label's text shown whole, smaller if need be
  bool minimized = false;              // windows only
  int opacity = -1;                    // windows: 0-255 as the window is blended, -1 the pop-ups' usual look
  bool showsEnd = false;               // a list scrolled so that its last line is in view
  int listIndex = -1;                  // a list's selected line, -1 none
  std::string tip;                     // shown while the pointer rests on the control
  bool passesPointer = false;  // drawn over the table for the eye only: the pointer reaches what lies below
  long long z = 0;             // stacking rank, larger is in front
};

}  // namespace qimbo::scene
