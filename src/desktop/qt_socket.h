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

 private:
  void OnReadyRead();
  void OnDisconnected();

  const CoreEvents& events_;
  QTcpSocket socket_;
  QString host_;
  quint16 port_ = 0;
  bool failed_ = false;
  bool closedByUs_ = false;  // until the next Connect
  DataHandler onData_;
  CloseHandler onClose_;
};

}  // namespace qimbo::desktop
