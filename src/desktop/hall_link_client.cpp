#include "desktop/hall_link_client.h"

#include "desktop/hall_protocol.h"

namespace qimbo::desktop {

namespace {

// The hall listens on a local socket: a connection is made or refused at once, so this only bounds a hall
// that is too busy to accept.
constexpr int kConnectWaitMs = 1000;

}  // namespace

HallLinkClient::HallLinkClient(QString runtimeDir, const CoreEvents& events)
    : runtimeDir_(std::move(runtimeDir)), events_(events) {}

HallLinkClient::~HallLinkClient() {
  delete socket_.data();
}

bool HallLinkClient::Find(const std::string& title) {
  if (socket_ && title_ == title && socket_->state() == QLocalSocket::ConnectedState) return true;
  Drop();
  if (runtimeDir_.isEmpty()) return false;

  auto* socket = new QLocalSocket;
  socket->connectToServer(HallSocketPath(runtimeDir_, QString::fromStdString(title)));
  if (!socket->waitForConnected(kConnectWaitMs)) {
    delete socket;
    return false;
  }
  socket_ = socket;
  title_ = title;
  QObject::connect(socket, &QLocalSocket::readyRead, [this, socket] {
    if (socket == socket_) OnReadyRead();
  });
  return true;
}

bool HallLinkClient::Post(const std::string& title, std::uint32_t message, std::uint32_t wParam,
                          std::uint32_t lParam) {
  if (!Find(title)) return false;
  socket_->write(EncodeHallRecord({message, wParam, lParam}));
  socket_->flush();
  return true;
}

void HallLinkClient::SetMessageHandler(MessageHandler handler) {
  handler_ = std::move(handler);
}

void HallLinkClient::Drop() {
  pending_.clear();
  title_.clear();
  if (!socket_) return;
  // The old link may be the one whose message is being handled right now: let it go once that is over.
  QLocalSocket* old = socket_;
  socket_ = nullptr;
  old->disconnect();
  old->abort();
  old->deleteLater();
}

void HallLinkClient::OnReadyRead() {
  pending_.append(socket_->readAll());
  while (const std::optional<HallRecord> record = TakeHallRecord(pending_)) {
    if (!handler_) continue;
    handler_(record->message, record->wParam, record->lParam);
    events_.Ran();
    if (!socket_) break;  // the handler moved to another hall
  }
}

}  // namespace qimbo::desktop
