#pragma once

#include <QTcpSocket>

#include "desktop/core_events.h"
#include "platform/socket.h"

namespace qimbo::desktop {

// The game server's TCP connection on QTcpSocket, reporting the state numbers the game code tests (7
// connected, 0 closed). After a failed connection it reports 9 (error) until it is closed or connected again.
class QtSocket : public platform::Socket {
 public:
  explicit QtSocket(const CoreEvents& events);

  int State() const override;
  void SetRemote(const std::string& host, int port) override;
  void Connect() override;
  void Close() override;
  void Send(std::span<const std::uint8_t> block) override;
  void SetHandlers(DataHandler onData, CloseHandler onClose) override;
  void ResumeReading() override;

  // How many bytes the socket holds that the game has not taken yet (at most kReadBufferBytes).
  qint64 HeldBackBytes() const { return socket_.bytesAvailable(); }
  // While the game's ring is full, no more than this is read from the network; the rest waits in TCP.
  static constexpr qint64 kReadBufferBytes = 64 * 1024;

 private:
  void OnReadyRead();
  void OnDisconnected();

  const CoreEvents& events_;
  QTcpSocket socket_;
  QString host_;
  quint16 port_ = 0;
  bool failed_ = false;
  bool closedByUs_ = false;  // until the next Connect
  bool paused_ = false;      // the game took less than was offered: wait for ResumeReading
  DataHandler onData_;
  CloseHandler onClose_;
};

}  // namespace qimbo::desktop
