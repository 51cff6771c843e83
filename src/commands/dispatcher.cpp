#include "commands/dispatcher.h"

#include <array>

#include "commands/handlers.h"
#include "net/recorder.h"
#include "state/client.h"

namespace qimbo::commands {

namespace {

using Handler = void (*)(Client&, net::CommandRecord&);

// Entries start out null, and a code missing from the list stays so.
constexpr std::array<Handler, 256> BuildTable() {
  std::array<Handler, 256> table{};
#define QIMBO_COMMAND_ENTRY(code, name) table[code] = &Handle##name;
  QIMBO_COMMANDS(QIMBO_COMMAND_ENTRY)
#undef QIMBO_COMMAND_ENTRY
  return table;
}

constexpr std::array<Handler, 256> kHandlers = BuildTable();

// Codes the client does not know belong to the item component.
void Forward(Client& c) {
  if (c.items.Loaded()) c.items.plugin->Rec_MSG(c.link.Msg);
}

}  // namespace

// Codes 8 and 46 also give null, being outside the list.
const char* CommandName(int code) {
  switch (code) {
#define QIMBO_COMMAND_NAME(code, name) \
  case code:                           \
    return #name;
    QIMBO_COMMANDS(QIMBO_COMMAND_NAME)
#undef QIMBO_COMMAND_NAME
    default:
      return nullptr;
  }
}

void DispatchCommand(Client& c, net::CommandRecord& info) {
  net::RecordDispatched(c, c.link.Msg);
  // A departure that waited aside gave its echo pair when it arrived; taken again now it would move the pair
  // back behind the frames handled meanwhile.
  if (!c.link.dispatchingDeferredLeave) net::FollowEchoPair(c.link.EchoPair, c.link.Msg);
  const int code = info.command;
  if (code == static_cast<int>(Command::Nothing)) return;
  if (code == static_cast<int>(Command::ItemScoreReady)) {
    if (!c.items.Loaded()) return;
    c.items.scoreReady = true;
    Forward(c);
    return;
  }
  const Handler handler = code >= 0 && code < 256 ? kHandlers[static_cast<std::size_t>(code)] : nullptr;
  if (handler != nullptr) {
    handler(c, info);
  } else {
    Forward(c);
  }
}

}  // namespace qimbo::commands
