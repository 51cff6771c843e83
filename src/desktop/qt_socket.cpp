#include "desktop/qt_socket.h"

namespace qimbo::desktop {

QtSocket::QtSocket(const CoreEvents& events) : events_(events) {
  // A bounded buffer: once it is full Qt stops reading, the kernel's window fills and the server waits.
  socket_.setReadBufferSize(kReadBufferBytes);
  // One small frame per tick: waiting to fill a packet would only make every move late.
  QObject::connect(&socket_, &QTcpSocket::connected,
                   [this] { socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
  QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { OnReadyRead(); });
  QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { OnDisconnected(); });
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
    // A peer that hangs up is a close, not a failure; the close event tells the game about it.
    if (error != QAbstractSocket::RemoteHostClosedError) failed_ = true;
  });
}

int QtSocket::State() const {
  switch (socket_.state()) {
    case QAbstractSocket::UnconnectedState:
      return failed_ ? platform::kSocketError : platform::kSocketClosed;
    case QAbstractSocket::HostLookupState:
      return platform::kSocketResolvingHost;
    case QAbstractSocket::ConnectingState:
      return platform::kSocketConnecting;
    case QAbstractSocket::ConnectedState:
      return platform::kSocketConnected;
    case QAbstractSocket::BoundState:
      return platform::kSocketOpen;
    case QAbstractSocket::ListeningState:
      return platform::kSocketListening;
    case QAbstractSocket::ClosingState:
      return platform::kSocketClosing;
  }
  return platform::kSocketError;
}

void QtSocket::SetRemote(const std::string& host, int port) {
  host_ = QString::fromStdString(host).trimmed();
  port_ = static_cast<quint16>(port);
}

void QtSocket::Connect() {
  if (socket_.state() != QAbstractSocket::UnconnectedState) {
    closedByUs_ = true;
    socket_.abort();
  }
  closedByUs_ = false;
  failed_ = false;
  paused_ = false;
  socket_.connectToHost(host_, port_);
}

void QtSocket::Close() {
  // Closing from our side raises no close event: that event means the server or the network hung up. Frames
  // already written (the leave notice) still go out before the connection ends.
  closedByUs_ = true;
  failed_ = false;
  socket_.close();
}

void QtSocket::Send(std::span<const std::uint8_t> block) {
  if (socket_.state() != QAbstractSocket::ConnectedState || block.empty()) return;
  socket_.write(reinterpret_cast<const char*>(block.data()), static_cast<qint64>(block.size()));
  socket_.flush();  // on the wire now, not at the next turn of the event loop
}

void QtSocket::SetHandlers(DataHandler onData, CloseHandler onClose) {
  onData_ = std::move(onData);
  onClose_ = std::move(onClose);
}

void QtSocket::ResumeReading() {
  if (!paused_) return;
  paused_ = false;
  // Offered on the next turn of the event loop, never inside the stage that made room.
  QMetaObject::invokeMethod(
      &socket_, [this] { OnReadyRead(); }, Qt::QueuedConnection);
}

void QtSocket::OnReadyRead() {
  if (paused_ || !onData_) return;
  const QByteArray bytes = socket_.peek(socket_.bytesAvailable());
  if (bytes.isEmpty()) return;
  const std::size_t taken = onData_(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
  // What the game did not take stays in the buffer, in order, until it asks again.
  socket_.skip(static_cast<qint64>(taken));
  if (taken < static_cast<std::size_t>(bytes.size())) paused_ = true;
  events_.Ran();
}

void QtSocket::OnDisconnected() {
  if (closedByUs_ || !onClose_) return;
  onClose_();
  events_.Ran();
}

}  // namespace qimbo::desktop
