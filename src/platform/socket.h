#pragma once

#include <cstddef>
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
  // Offered the bytes that have arrived, returns how many it took. The socket keeps the rest, and reads no
  // more from the network (TCP holds the server back) until ResumeReading.
  using DataHandler = std::function<std::size_t(std::span<const std::uint8_t>)>;
  using CloseHandler = std::function<void()>;

  virtual ~Socket() = default;
  virtual int State() const = 0;
  virtual void SetRemote(const std::string& host, int port) = 0;
  virtual void Connect() = 0;
  virtual void Close() = 0;
  virtual void Send(std::span<const std::uint8_t> block) = 0;
  // Data arrival offers every byte that has arrived; close fires when the peer or the network closed.
  virtual void SetHandlers(DataHandler onData, CloseHandler onClose) = 0;
  // The data handler has room again: offer what was kept back, and go on reading from the network.
  virtual void ResumeReading() = 0;
};

}  // namespace qimbo::platform
