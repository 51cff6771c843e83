#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace qimbo::platform {

// The TCP socket component of the table window. States use the numbers the game code tests.
enum SocketState : int {
  kSocketClosed = 0,
  kSocketOpen = 1,
  kSocketListening = 2,
  kSocketConnectionPending = 3,
  kSocketResolvingHost = 4,
  kSocketHostResolved = 5,
  kSocketConnecting = 6,
  kSocketConnected = 7,
  kSocketClosing = 8,
  kSocketError = 9,
};

class Socket {
 public:
  using DataHandler = std::function<void(std::span<const std::uint8_t>)>;
  using CloseHandler = std::function<void()>;

  virtual ~Socket() = default;
  virtual int State() const = 0;
  virtual void SetRemote(const std::string& host, int port) = 0;
  virtual void Connect() = 0;
  virtual void Close() = 0;
  virtual void Send(std::span<const std::uint8_t> block) = 0;
  // Data arrival hands over every byte that has arrived; close fires when the peer or the network closed.
  virtual void SetHandlers(DataHandler onData, CloseHandler onClose) = 0;
};

}  // namespace qimbo::platform
