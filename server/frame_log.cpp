/*
 * Renders one command frame as a single log line: the header fields as numbers, then the payload
 * as hex with its zero bytes left out. The direction decides where the command's name is looked
 * up, and a command without a name shows "?".
 */
#include "server/frame_log.h"

#include <cstdio>

#include "commands/command_table.h"

namespace qimbo::server {

namespace {

// Long runs are cut in the log so that a line stays readable; the full bytes are in the frame.
constexpr std::size_t kMaxRunBytes = 48;

}  // namespace

const char* ClientCommandName(int code) {
  switch (code) {
    case 2:
      return "Discard";
    case 7:
      return "Claim";
    case 16:
      return "ReadyOrLeave";
    case 18:
      return "Login";
    case 19:
      return "Chat";
    case 24:
      return "KeepAlive";
    case 26:
      return "ChallengeAnswer";
    case 27:
      return "KongVote";
    case 28:
      return "Reconnect";
    case 45:
      return "ItemFrame";
    default:
      return nullptr;
  }
}

std::string DescribeFrame(const net::CommandFrame& frame, FrameDirection direction) {
  // Bytes 2 and 3 form the number, high byte first. Client names go by all 16 bits, the other
  // direction by the low byte alone, so there 0x012C prints as 300 with the name of 44.
  const int command = frame[2] << 8 | frame[3];
  const char* name = direction == FrameDirection::kFromClient ? ClientCommandName(command)
                                                              : commands::CommandName(command & 0xFF);
  char buf[160];
  // The four values are signed 16-bit, high byte first: FF FE prints as -2.
  std::snprintf(buf, sizeof buf, "%d %s seat=%d detail=%d extra=%d values=%d,%d,%d,%d", command,
                name ? name : "?", frame[6], frame[7], frame[5],
                static_cast<std::int16_t>(frame[8] << 8 | frame[9]),
                static_cast<std::int16_t>(frame[10] << 8 | frame[11]),
                static_cast<std::int16_t>(frame[12] << 8 | frame[13]),
                static_cast<std::int16_t>(frame[14] << 8 | frame[15]));
  std::string line = buf;
  bool any = false;
  for (std::size_t i = net::kPayloadOffset; i < net::kFrameSize;) {
    // Zero bytes separate runs: 01 02 00 03 gives 0102 and 03, each with its own offset from the
    // start of the frame.
    if (frame[i] == 0) {
      ++i;
      continue;
    }
    if (!any) line += " payload";
    any = true;
    std::size_t end = i;
    while (end < net::kFrameSize && frame[end] != 0) ++end;
    std::snprintf(buf, sizeof buf, " @%zu=", i);
    line += buf;
    for (std::size_t k = i; k < end && k < i + kMaxRunBytes; ++k) {
      std::snprintf(buf, sizeof buf, "%02x", frame[k]);
      line += buf;
    }
    if (end - i > kMaxRunBytes) line += "..(" + std::to_string(end - i) + " bytes)";
    // Steps past the whole run, printed or not: a run of 60 bytes shows 48 of them, then "..(60
    // bytes)".
    i = end;
  }
  return line;
}

}  // namespace qimbo::server
