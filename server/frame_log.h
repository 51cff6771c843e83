#pragma once

#include <string>

#include "net/command_frame.h"

namespace qimbo::server {

// The name of a command the table client sends to the server ("KeepAlive"), or null for an unknown code.
const char* ClientCommandName(int code);

// One line describing a frame: command number and name, seat byte, detail, extra, the four values (signed
// 16-bit, high byte first), and every run of non-zero payload bytes as offset:hex. Frames from the client are
// named after the client's commands, frames to it after the server's.
enum class FrameDirection { kFromClient, kToClient };
std::string DescribeFrame(const net::CommandFrame& frame, FrameDirection direction);

}  // namespace qimbo::server
