#pragma once

#include <functional>
#include <string_view>

#include "shell/input.h"

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

// The core's input entry points as the window calls them. The program uses the core's own; a test of the
// window puts recorders in their place to see exactly which control and button each pointer event reached.
struct CoreInput {
  using Press = std::function<void(Client&, std::string_view, int, shell::MouseButton)>;
  using Click = std::function<void(Client&, std::string_view, int)>;
  using Hover = std::function<void(Client&, std::string_view, int, double, double)>;
  using Key = std::function<void(Client&, int, std::string_view, int)>;
  using PointerShape = std::function<bool(const Client&)>;
  using WindowClick = std::function<void(Client&, std::string_view, std::string_view, int)>;
  using TextEdit = std::function<void(Client&, std::string_view, std::string_view, std::size_t)>;
  using Focus = std::function<void(Client&, std::string_view, bool)>;
  using ListScroll = std::function<void(Client&, std::string_view, std::string_view, int)>;

  Press press = shell::OnControlPress;
  Press release = shell::OnControlRelease;
  Click click = shell::OnControlClick;
  Hover hover = shell::OnControlHover;
  Key key = shell::OnKey;
  PointerShape pointerIsHand = shell::PointerIsHand;
  WindowClick windowClick = shell::OnWindowClick;
  WindowClick windowDoubleClick = shell::OnWindowDoubleClick;
  TextEdit textEdited = shell::OnTextEdited;
  Focus focusChange = shell::OnFocusChange;
  ListScroll listScrolled = shell::OnListScrolled;
};

}  // namespace qimbo::desktop
