/*
 * Keeps the controls of the windows in one container and finds them by window, name and array
 * index through a map of pointers into that container. The container must therefore leave its
 * elements in place when it grows. The setters compare, store and call Touch, which raises the
 * revision and notes the control as damaged until TakeDamage hands the list over. A field written
 * directly on a control bypasses both, so a change meant to be drawn has to go through a setter.
 * Stacking is a rank per control, sorted when the paint order is asked for, and ToJson writes the
 * state out as text.
 */
#include "scene/scene.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace qimbo::scene {

// Main window controls are keyed by their bare name, others as "window/name": "State" on the main
// window stays "State", on a window "Board" it becomes "Board/State". The bare form lets Entries
// look up a main window name without building a string.
std::string Scene::Key(std::string_view window, std::string_view name) {
  if (window == kMainForm) return std::string(name);
  std::string key(window);
  key.push_back('/');
  key.append(name);
  return key;
}

// A copied index would point into the other scene's controls, so it is rebuilt over the copies.
// The other scene's pending damage is left behind for the same reason.
Scene::Scene(const Scene& other)
    : controls_(other.controls_), front_(other.front_), back_(other.back_), revision_(other.revision_) {
  RebuildIndex();
}

// The revision moves even when everything is already damaged; only the list stops growing. The
// list holds addresses, not values, so a setter may call this before or after it stores the new
// value.
void Scene::Touch(const Control& c) {
  ++revision_;
  if (allDamaged_) return;
  damaged_.push_back(&c);
  // A scene whose desktop never takes the damage (a test, a replay run to its end before it is shown) must
  // not grow with every change: past a few changes per control, everything is damaged and the list goes.
  if (damaged_.size() > 4 * controls_.size() + 64) {
    // With 100 controls the list may hold 464 entries; the 465th change ends up here. Clearing
    // alone would keep the memory, hence the shrink.
    allDamaged_ = true;
    damaged_.clear();
    damaged_.shrink_to_fit();
  }
}

// Hands over the changes since the last call and starts afresh. With `all` set the control list is
// empty and says nothing about single controls.
Damage Scene::TakeDamage() {
  Damage d;
  d.all = allDamaged_;
  if (!d.all) {
    // A control changed several times is listed several times; sorting brings equal pointers
    // together so that unique can drop the repeats. The result is in address order, not in order
    // of change.
    std::sort(damaged_.begin(), damaged_.end());
    damaged_.erase(std::unique(damaged_.begin(), damaged_.end()), damaged_.end());
    d.controls.swap(damaged_);
  }
  damaged_.clear();
  allDamaged_ = false;
  return d;
}

Scene& Scene::operator=(const Scene& other) {
  if (this == &other) return *this;
  // Anything may differ: the desktop draws the copy afresh.
  allDamaged_ = true;
  // These pointers could outlive their controls if the container is replaced below.
  damaged_.clear();
  front_ = other.front_;
  back_ = other.back_;
  // The revision is taken over, not raised, so it can also go down here.
  revision_ = other.revision_;
  // The same controls in the same order (the usual case: one table's scene at two moments): the index keeps
  // pointing at the right places, only the looks are copied.
  bool sameControls = controls_.size() == other.controls_.size();
  for (std::size_t i = 0; sameControls && i < controls_.size(); ++i) {
    const Control& mine = controls_[i];
    const Control& theirs = other.controls_[i];
    sameControls = mine.index == theirs.index && mine.name == theirs.name && mine.window == theirs.window;
  }
  if (sameControls) {
    // Assigning element by element keeps the addresses, so the index and references held by
    // callers stay good. On the other path, references taken before the assignment must not be
    // used again.
    std::copy(other.controls_.begin(), other.controls_.end(), controls_.begin());
    return *this;
  }
  controls_ = other.controls_;
  RebuildIndex();
  return *this;
}

void Scene::RebuildIndex() {
  byName_.clear();
  for (Control& c : controls_) {
    std::vector<Control*>& entries = byName_[Key(c.window, c.name)];
    // Slot 0 is the single control (index -1) and slot i + 1 is array element i. Gaps stay null:
    // if only index 3 exists, there are five slots and the first four are null.
    const std::size_t slot = static_cast<std::size_t>(c.index + 1);
    if (entries.size() <= slot) entries.resize(slot + 1, nullptr);
    entries[slot] = &c;
  }
}

std::vector<Control*>* Scene::Entries(std::string_view window, std::string_view name) {
  const auto it = window == kMainForm ? byName_.find(name) : byName_.find(Key(window, name));
  return it == byName_.end() ? nullptr : &it->second;
}

const std::vector<Control*>* Scene::Entries(std::string_view window, std::string_view name) const {
  const auto it = window == kMainForm ? byName_.find(name) : byName_.find(Key(window, name));
  return it == byName_.end() ? nullptr : &it->second;
}

Control& Scene::Add(std::string_view name, int index, ControlKind kind, std::string_view parent,
                    std::string_view window) {
  // Adding a control that is already there returns it untouched: the kind and parent passed in are
  // ignored and it keeps its rank.
  if (Control* existing = Find(name, index, window)) return *existing;
  Control& c = controls_.emplace_back();
  c.window = window;
  c.name = name;
  c.index = index;
  c.kind = kind;
  c.parent = parent;
  c.z = ++front_;
  std::vector<Control*>& entries = byName_[Key(window, name)];
  const std::size_t slot = static_cast<std::size_t>(index + 1);
  if (entries.size() <= slot) entries.resize(slot + 1, nullptr);
  entries[slot] = &c;
  Touch(c);
  return c;
}

Control* Scene::Find(std::string_view name, int index, std::string_view window) {
  std::vector<Control*>* entries = Entries(window, name);
  const std::size_t slot = static_cast<std::size_t>(index + 1);
  // An index below -1 makes a meaningless slot number, so the index is checked before the slot is
  // used. A gap in an array gives null just like an unknown name.
  return entries != nullptr && index >= -1 && slot < entries->size() ? (*entries)[slot] : nullptr;
}

const Control* Scene::Find(std::string_view name, int index, std::string_view window) const {
  const std::vector<Control*>* entries = Entries(window, name);
  const std::size_t slot = static_cast<std::size_t>(index + 1);
  return entries != nullptr && index >= -1 && slot < entries->size() ? (*entries)[slot] : nullptr;
}

// For controls that must exist: a missing one throws where Find would return null.
Control& Scene::At(std::string_view name, int index, std::string_view window) {
  if (Control* c = Find(name, index, window)) return *c;
  throw std::logic_error("no control " + Key(window, name) + "(" + std::to_string(index) + ")");
}

void Scene::Move(Control& c, double x, double y) {
  if (c.x != x || c.y != y) Touch(c);
  c.x = x;
  c.y = y;
}

void Scene::Move(Control& c, double x, double y, double w, double h) {
  if (c.x != x || c.y != y || c.w != w || c.h != h) Touch(c);
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
}

void Scene::SetVisible(Control& c, bool visible) {
  if (c.visible != visible) Touch(c);
  c.visible = visible;
}

void Scene::SetEnabled(Control& c, bool enabled) {
  if (c.enabled != enabled) Touch(c);
  c.enabled = enabled;
}

void Scene::SetPicture(Control& c, int picture) {
  if (c.picture != picture) Touch(c);
  c.picture = picture;
}

void Scene::SetText(Control& c, std::string_view text) {
  if (c.text != text) Touch(c);
  c.text = text;
}

void Scene::SetColor(Control& c, std::uint32_t color) {
  if (c.color != color) Touch(c);
  c.color = color;
}

void Scene::SetFontSize(Control& c, double size) {
  if (c.fontSize != size) Touch(c);
  c.fontSize = size;
}

void Scene::SetAlignment(Control& c, TextAlign align) {
  if (c.align == align) return;
  c.align = align;
  Touch(c);
}

void Scene::SetStretch(Control& c, bool stretch) {
  if (c.stretch != stretch) Touch(c);
  c.stretch = stretch;
}

void Scene::SetMinimized(Control& c, bool minimized) {
  // Always a change: the desktop carries out the core's wish again even where the window already looks so.
  c.minimized = minimized;
  Touch(c);
}

void Scene::SetOpacity(Control& c, int opacity) {
  if (c.opacity != opacity) Touch(c);
  c.opacity = opacity;
}

void Scene::ClearLines(Control& c) {
  c.lines.clear();
  // The selection and both scroll positions are row numbers and would point at lines that are
  // gone.
  c.listIndex = -1;
  c.scrollRow = -1;
  c.topRow = -1;
  Touch(c);
}

void Scene::ResizeLines(Control& c, std::size_t count) {
  // New rows hold one blank. When shrinking to 5 rows, a selection on row 4 stays and one on row 5
  // is dropped; the scroll positions follow the same rule.
  c.lines.resize(count, " ");
  if (c.listIndex >= static_cast<int>(count)) c.listIndex = -1;
  if (c.scrollRow >= static_cast<int>(count)) c.scrollRow = -1;
  if (c.topRow >= static_cast<int>(count)) c.topRow = -1;
  Touch(c);
}

void Scene::SetLine(Control& c, std::size_t row, std::string_view line) {
  // A row past the end is ignored; only AddLine and ResizeLines make the list longer.
  if (row >= c.lines.size()) return;
  c.lines[row] = line;
  Touch(c);
}

// A row outside the list falls back to -1. Unlike ScrollTop, this counts as a change even when the
// row is the same as before.
void Scene::ScrollToLine(Control& c, int row) {
  c.scrollRow = row >= 0 && row < static_cast<int>(c.lines.size()) ? row : -1;
  Touch(c);
}

void Scene::ScrollTop(Control& c, int row) {
  const int top = row >= 0 && row < static_cast<int>(c.lines.size()) ? row : -1;
  if (c.topRow == top) return;
  c.topRow = top;
  Touch(c);
}

void Scene::ScrollToEnd(Control& c, bool toEnd) {
  if (c.showsEnd != toEnd) Touch(c);
  c.showsEnd = toEnd;
}

// A line outside the list clears the selection and leaves the scroll position alone. A valid line
// is also scrolled into view, even if it was already selected but the scroll row had moved
// elsewhere.
void Scene::SelectLine(Control& c, int line) {
  const int selected = line >= 0 && line < static_cast<int>(c.lines.size()) ? line : -1;
  if (c.listIndex != selected) Touch(c);
  c.listIndex = selected;
  if (selected >= 0 && c.scrollRow != selected) {
    c.scrollRow = selected;
    Touch(c);
  }
}

void Scene::AddLine(Control& c, std::string_view line) {
  c.lines.emplace_back(line);
  Touch(c);
}

void Scene::BringToFront(Control& c) {
  c.z = ++front_;
  Touch(c);
}

void Scene::SendToBack(Control& c) {
  c.z = --back_;
  Touch(c);
}

// Back to front, hidden controls included, so the caller has to check `visible`. Equal ranks keep
// the order in which the controls were added.
std::vector<const Control*> Scene::InPaintOrder(std::string_view window) const {
  std::vector<const Control*> out;
  for (const Control& c : controls_) {
    if (c.window == window) out.push_back(&c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Control* a, const Control* b) { return a->z < b->z; });
  return out;
}

namespace {

void AppendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  for (const char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

void AppendNumber(std::string& out, double v) {
  char buf[32];
  // Six significant digits: 12345.67 is written as 12345.7.
  std::snprintf(buf, sizeof buf, "%.6g", v);
  out += buf;
}

}  // namespace

// Controls come in the order they were added; the stacking has to be read from "z". Optional
// fields appear only when they carry something, such as "lines" for a list that is not empty or
// "align" for text that is not left-aligned.
std::string Scene::ToJson() const {
  std::string out = "{\"controls\": [";
  bool first = true;
  for (const Control& c : controls_) {
    out += first ? "\n  {" : ",\n  {";
    first = false;
    out += "\"window\": ";
    AppendJsonString(out, c.window);
    out += ", \"name\": ";
    AppendJsonString(out, c.name);
    out += ", \"index\": " + std::to_string(c.index);
    out += ", \"x\": ";
    AppendNumber(out, c.x);
    out += ", \"y\": ";
    AppendNumber(out, c.y);
    out += ", \"w\": ";
    AppendNumber(out, c.w);
    out += ", \"h\": ";
    AppendNumber(out, c.h);
    out += std::string(", \"visible\": ") + (c.visible ? "true" : "false");
    out += std::string(", \"enabled\": ") + (c.enabled ? "true" : "false");
    out += ", \"picture\": " + (c.picture < 0 ? std::string("null") : std::to_string(c.picture));
    out += ", \"text\": ";
    AppendJsonString(out, c.text);
    if (!c.lines.empty()) {
      out += ", \"lines\": [";
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        if (i) out += ", ";
        AppendJsonString(out, c.lines[i]);
      }
      out += "]";
    }
    if (c.kind == ControlKind::List && c.listIndex >= 0)
      out += ", \"selected\": " + std::to_string(c.listIndex);
    if (c.kind == ControlKind::List && c.topRow >= 0) out += ", \"top\": " + std::to_string(c.topRow);
    if (c.kind == ControlKind::Window)
      out += ", \"minimized\": " + std::string(c.minimized ? "true" : "false");
    if (c.opacity >= 0) out += ", \"opacity\": " + std::to_string(c.opacity);
    if (c.align != TextAlign::Left)
      out += c.align == TextAlign::Center ? ", \"align\": \"center\"" : ", \"align\": \"right\"";
    out += ", \"z\": " + std::to_string(c.z) + "}";
  }
  out += "\n]}\n";
  return out;
}

}  // namespace qimbo::scene
