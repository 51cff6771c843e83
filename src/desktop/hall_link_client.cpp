#include "desktop/hall_link_client.h"

#include <sys/un.h>

#include <QFile>
#include <cstdio>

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

  // Two set-ups can never find any hall; they are faults to report, not a hall that has gone away.
  const QString name = QString::fromStdString(title);
  if (name.contains(QChar::ReplacementCharacter)) {
    fault_ = "the hall window title in the launch string is not valid UTF-8 text";
    return false;
  }
  const QString path = HallSocketPath(runtimeDir_, name);
  if (static_cast<std::size_t>(QFile::encodeName(path).size()) >= sizeof(sockaddr_un{}.sun_path)) {
    fault_ = "the runtime folder's path is too long for the hall's socket: " + path.toStdString();
    return false;
  }

  auto* socket = new QLocalSocket;
  socket->connectToServer(path);
  if (!socket->waitForConnected(kConnectWaitMs)) {
    delete socket;
    return false;
  }
  socket_ = socket;
  title_ = title;
  QObject::connect(socket, &QLocalSocket::readyRead, [this, socket] {
    if (socket == socket_) OnReadyRead();
  });
  // The hall closing its end is its window going away: the table must not linger without it.
  QObject::connect(socket, &QLocalSocket::disconnected, [this, socket] {
    if (socket != socket_ || !closed_) return;
    closed_();
    events_.Ran();
  });
  droppingSaid_ = false;
  return true;
}

bool HallLinkClient::Post(const std::string& title, std::uint32_t message, std::uint32_t wParam,
                          std::uint32_t lParam) {
  if (!Find(title)) return false;
  // A hall that does not read its messages must not make the table's memory grow without end. Its window is
  // still there, and ending the game for a busy hall would cost the player more than a lost message: the
  // message is dropped, as a full window-message queue drops posted messages, and said once per stall.
  if (socket_->bytesToWrite() >= kMaxPendingBytes) {
    if (!droppingSaid_) {
      std::fprintf(stderr,
                   "qimbo: the hall is not reading its messages; message %u and later ones are dropped\n",
                   message);
      droppingSaid_ = true;
    }
    return true;
  }
  droppingSaid_ = false;
  socket_->write(EncodeHallRecord({message, wParam, lParam}));
  socket_->flush();
  return true;
}

qint64 HallLinkClient::PendingWriteBytes() const {
  return socket_ ? socket_->bytesToWrite() : 0;
}

void HallLinkClient::SetClosedHandler(ClosedHandler handler) {
  closed_ = std::move(handler);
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
