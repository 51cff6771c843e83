#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/control.h"

namespace qimbo::scene {

inline constexpr std::string_view kMainForm = "MainForm";

// What changed on screen since the desktop last drew: every control whose place, looks, contents or stacking
// changed, each once, or everything at once (a scene copied whole, or more changes than are worth listing).
// The desktop repaints where those controls were and where they are now, and nothing else.
struct Damage {
  bool all = false;
  std::vector<const Control*> controls;
};

// Every control and window the client shows, with position, looks and stacking order. The desktop draws it;
// the core changes it only through these operations, so the desktop knows when to draw again (revision).
class Scene {
 public:
  Scene() = default;
  // A copy owns its controls: the name index of a copy points into the copy, never into the original.
  Scene(const Scene& other);
  Scene& operator=(const Scene& other);
  // A move keeps the controls where they are, and so the index stays right.
  Scene(Scene&&) = default;
  Scene& operator=(Scene&&) = default;

  // Adds a control (or returns the existing one with that window, name and index).
  Control& Add(std::string_view name, int index, ControlKind kind, std::string_view parent = "Pic1",
               std::string_view window = kMainForm);

  Control* Find(std::string_view name, int index = -1, std::string_view window = kMainForm);
  const Control* Find(std::string_view name, int index = -1, std::string_view window = kMainForm) const;
  // The control must exist (the layout created it); a missing one is a programming fault.
  Control& At(std::string_view name, int index = -1, std::string_view window = kMainForm);

  void Move(Control& c, double x, double y);
  void Move(Control& c, double x, double y, double w, double h);
  void SetVisible(Control& c, bool visible);
  void SetEnabled(Control& c, bool enabled);
  void SetPicture(Control& c, int picture);
  void SetText(Control& c, std::string_view text);
  void SetColor(Control& c, std::uint32_t color);
  void SetFontSize(Control& c, double size);
  void SetAlignment(Control& c, TextAlign align);
  void SetStretch(Control& c, bool stretch);
  void SetMinimized(Control& c, bool minimized);
  void SetOpacity(Control& c, int opacity);
  void ClearLines(Control& c);
  void AddLine(Control& c, std::string_view line);
  // Makes a list exactly `count` lines long: lines of one blank are added, or lines dropped from the end.
  void ResizeLines(Control& c, std::size_t count);
  void SetLine(Control& c, std::size_t row, std::string_view line);
  // Selects a line of a list (-1: none); a list not kept at its end scrolls the line into view.
  void SelectLine(Control& c, int line);
  // Scrolls a list so that line `row` shows.
  void ScrollToLine(Control& c, int row);
  // A list scrolled to its end keeps its last line in view; one scrolled back shows its lines from the top.
  void ScrollToEnd(Control& c, bool toEnd = true);
  // The player scrolled a list so that line `row` is its first shown; -1 gives the list back to its own rule
  // (a log kept at its end follows its newest line again).
  void ScrollTop(Control& c, int row);
  void BringToFront(Control& c);
  void SendToBack(Control& c);

  // Controls of one window in painting order (back to front).
  std::vector<const Control*> InPaintOrder(std::string_view window = kMainForm) const;
  const std::deque<Control>& All() const { return controls_; }

  // Changes with every operation above that changes something.
  unsigned long long Revision() const { return revision_; }
  // The damage since the last call, and a fresh start. A scene nobody has drawn yet is damaged all over.
  Damage TakeDamage();

  // The whole scene as diagnostics JSON: {"controls": [ ... ]}.
  std::string ToJson() const;

 private:
  // Controls are found by name (prefixed with the window for pop-up windows), then by array index + 1 (a
  // single control sits at 0). Looking up a control of the table allocates nothing.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameMap = std::unordered_map<std::string, std::vector<Control*>, NameHash, std::equal_to<>>;

  static std::string Key(std::string_view window, std::string_view name);
  void RebuildIndex();
  std::vector<Control*>* Entries(std::string_view window, std::string_view name);
  const std::vector<Control*>* Entries(std::string_view window, std::string_view name) const;
  void Touch(const Control& c);

  std::deque<Control> controls_;  // stable addresses
  NameMap byName_;
  long long front_ = 0;
  long long back_ = 0;
  unsigned long long revision_ = 0;
  std::vector<const Control*> damaged_;  // may repeat a control; bounded, see Touch
  bool allDamaged_ = true;
};

}  // namespace qimbo::scene
