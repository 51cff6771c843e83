/*
 * Plays a script of steps against one TCP client at a time: it sends frames or raw bytes, and
 * checks what the client sends and when it closes. Run works through the steps at pc_ until one
 * has to wait; waiting_ then records what for, and a socket signal or the time-out picks the
 * script up again. Incoming bytes become frames in received_, where recv, expect and seek steps
 * take them. The script ends once, in Finish, with exit code 0 or, through Fail, 1.
 */
#include "server/scenario_player.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cstring>

#include "server/frame_log.h"

namespace qimbo::server {

namespace {

QByteArray Bytes(const net::CommandFrame& frame) {
  return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

QByteArray Bytes(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString Describe(const net::CommandFrame& frame, FrameDirection direction) {
  return QString::fromStdString(DescribeFrame(frame, direction));
}

}  // namespace

ScenarioPlayer::ScenarioPlayer(ScenarioScript script, LineSink out, LineSink err, QObject* parent)
    : QObject(parent),
      script_(std::move(script)),
      out_(std::move(out)),
      err_(std::move(err)),
      listener_(new QTcpServer(this)) {
  timeout_.setSingleShot(true);
  connect(&timeout_, &QTimer::timeout, this, &ScenarioPlayer::OnTimeout);
  connect(listener_, &QTcpServer::newConnection, this, &ScenarioPlayer::OnNewConnection);
  clock_.start();
}

ScenarioPlayer::~ScenarioPlayer() = default;

// Listens on the local address only; port 0 lets the system choose one, which Port then reports.
bool ScenarioPlayer::Listen(quint16 port, QString* error) {
  if (listener_->listen(QHostAddress::LocalHost, port)) return true;
  if (error) *error = listener_->errorString();
  return false;
}

quint16 ScenarioPlayer::Port() const {
  return listener_->serverPort();
}

void ScenarioPlayer::Start() {
  clock_.restart();
  Run();
}

void ScenarioPlayer::Log(const QString& line) {
  out_(QStringLiteral("[%1 ms] %2").arg(clock_.elapsed(), 7).arg(line));
}

QString ScenarioPlayer::StepName(const ScenarioStep& step) const {
  QString what;
  switch (step.kind) {
    case StepKind::kRecv:
      what = QStringLiteral("recv");
      break;
    case StepKind::kExpect:
      what = QStringLiteral("expect ") + QString::fromStdString(step.pattern.Describe());
      break;
    case StepKind::kSeek:
      what = QStringLiteral("seek ") + QString::fromStdString(step.pattern.Describe());
      break;
    case StepKind::kExpectClose:
      what = QStringLiteral("expect-close");
      break;
    case StepKind::kAccept:
      what = QStringLiteral("accept");
      break;
    default:
      what = QStringLiteral("step");
      break;
  }
  return QStringLiteral("line %1: %2").arg(step.line).arg(what);
}

// Runs steps until one has to wait or the script ends. A false from RunStep means that pc_ must be
// left alone: the step is still waiting, the script has finished, or Advance has already moved on
// inside the call.
void ScenarioPlayer::Run() {
  while (!finished_ && waiting_ == Waiting::kNothing) {
    if (pc_ >= script_.steps.size()) {
      Log(QStringLiteral("scenario complete"));
      Finish(0);
      return;
    }
    if (!RunStep(script_.steps[pc_])) return;
    ++pc_;
  }
}

// Ends the current wait and goes on with the next step. This enters Run again, so a caller must
// not go on using its step afterwards: pc_ may have moved by several.
void ScenarioPlayer::Advance() {
  waiting_ = Waiting::kNothing;
  timeout_.stop();
  ++pc_;
  Run();
}

// A time-out of 0 or less stops the timer, so the wait has no limit.
void ScenarioPlayer::WaitFor(Waiting what, int timeoutMs) {
  waiting_ = what;
  if (timeoutMs > 0) {
    timeout_.start(timeoutMs);
  } else {
    timeout_.stop();
  }
}

bool ScenarioPlayer::RunStep(const ScenarioStep& step) {
  // Steps that talk to the client first wait for one, unless it has come and gone on its own.
  const bool needsClient = step.kind != StepKind::kWait && step.kind != StepKind::kBatch &&
                           step.kind != StepKind::kEnd && step.kind != StepKind::kAccept &&
                           !(batching_ && step.kind != StepKind::kFlush);
  // pc_ stays put, so the Run in OnNewConnection starts this same step again once a client is
  // there.
  if (needsClient && link_ == Link::kAwaiting) {
    WaitFor(Waiting::kClient, 0);
    return false;
  }

  switch (step.kind) {
    case StepKind::kSend: {
      const QString what = QStringLiteral("sent ") + Describe(step.frame, FrameDirection::kToClient);
      if (batching_) {
        batch_ += Bytes(step.frame);
        ++batchFrames_;
        Log(QStringLiteral("batched ") + what.mid(5));
        return true;
      }
      if (step.splitAt == 0) {
        Write(Bytes(step.frame), what);
        return true;
      }
      // The first part now, the rest when the pause is over (OnTimeout).
      Write(Bytes(step.frame).left(static_cast<qsizetype>(step.splitAt)),
            QStringLiteral("sent the first %1 bytes of %2").arg(step.splitAt).arg(what.mid(5)));
      // At least 1 ms, since with 0 no timer would run and the rest of the frame would stay
      // unsent.
      WaitFor(Waiting::kPause, std::max(step.gapMs, 1));
      return false;
    }
    case StepKind::kFlood: {
      QByteArray bytes;
      const QByteArray one = Bytes(step.frame);
      bytes.reserve(one.size() * step.count);
      for (int i = 0; i < step.count; ++i) bytes += one;
      if (batching_) {
        batch_ += bytes;
        batchFrames_ += step.count;
        return true;
      }
      Write(bytes, QStringLiteral("sent %1 x %2")
                       .arg(step.count)
                       .arg(Describe(step.frame, FrameDirection::kToClient)));
      return true;
    }
    case StepKind::kRaw:
    case StepKind::kGarbage: {
      if (batching_) {
        batch_ += Bytes(step.bytes);
        return true;
      }
      Write(Bytes(step.bytes),
            QStringLiteral("sent %1 %2 bytes")
                .arg(step.bytes.size())
                .arg(step.kind == StepKind::kRaw ? QStringLiteral("raw") : QStringLiteral("garbage")));
      return true;
    }
    case StepKind::kBatch:
      batching_ = true;
      batch_.clear();
      batchFrames_ = 0;
      return true;
    case StepKind::kFlush:
      batching_ = false;
      Write(batch_,
            QStringLiteral("sent %1 bytes (%2 frames) in one write").arg(batch_.size()).arg(batchFrames_));
      batch_.clear();
      return true;
    case StepKind::kWait:
      // A zero pause has to pass straight through; WaitFor would start no timer to end it.
      if (step.ms == 0) return true;
      WaitFor(Waiting::kPause, step.ms);
      return false;
    case StepKind::kAccept:
      // A client that is already connected satisfies the step; one that has come and left does
      // not.
      if (link_ == Link::kConnected) return true;
      WaitFor(Waiting::kClient, step.ms);
      return false;
    case StepKind::kRecv:
    case StepKind::kExpect:
    case StepKind::kSeek:
      TakeFrames(step);
      return false;  // TakeFrames has advanced, failed, or set up the wait
    case StepKind::kExpectClose:
      if (link_ == Link::kClosedByClient) {
        Log(QStringLiteral("ok %1").arg(StepName(step)));
        return true;
      }
      WaitFor(Waiting::kClientClose, step.ms);
      return false;
    case StepKind::kClose:
      if (client_) {
        QTcpSocket* socket = client_;
        client_ = nullptr;
        // Cut first, so that OnDisconnected does not take our own close for the client's.
        disconnect(socket, nullptr, this, nullptr);
        socket->flush();
        socket->readAll();  // unread bytes would turn the close into a reset that loses what we sent
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // If the socket closed at once, its signal came before the connect above and will not come
        // again.
        if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
      }
      link_ = Link::kAwaiting;
      partial_.clear();
      received_.clear();
      Log(QStringLiteral("closed the connection; listening again"));
      return true;
    case StepKind::kEnd:
      Log(QStringLiteral("end of scenario (line %1)").arg(step.line));
      Finish(0);
      return false;
  }
  return true;
}

// Tries the queued frames against a recv, expect or seek step. Recv takes the next frame whatever
// it is, expect fails if the next one does not match, and seek drops frames until one does. Queued
// frames are used up before a closed connection counts as a failure.
void ScenarioPlayer::TakeFrames(const ScenarioStep& step) {
  while (!received_.empty()) {
    const net::CommandFrame frame = received_.front();
    received_.pop_front();
    if (step.kind == StepKind::kRecv) {
      Log(QStringLiteral("ok %1").arg(StepName(step)));
      Advance();
      return;
    }
    std::string why;
    if (step.pattern.Matches(frame, &why)) {
      Log(QStringLiteral("ok %1").arg(StepName(step)));
      Advance();
      return;
    }
    if (step.kind == StepKind::kExpect) {
      Fail(step, QStringLiteral("the client sent %1: %2")
                     .arg(Describe(frame, FrameDirection::kFromClient), QString::fromStdString(why)));
      return;
    }
  }
  if (link_ == Link::kClosedByClient) {
    Fail(step, QStringLiteral("the client closed the connection"));
    return;
  }
  // The time-out runs from the step's start, however many frames a seek skips.
  if (waiting_ != Waiting::kFrame) WaitFor(Waiting::kFrame, step.ms);
}

// A missing client is logged but does not fail the script, so steps that only send can go on after
// it has left.
void ScenarioPlayer::Write(const QByteArray& bytes, const QString& what) {
  if (!client_ || client_->state() != QAbstractSocket::ConnectedState) {
    Log(QStringLiteral("client has gone; not %1").arg(what));
    return;
  }
  client_->write(bytes);
  client_->flush();
  Log(what);
}

void ScenarioPlayer::OnNewConnection() {
  while (QTcpSocket* socket = listener_->nextPendingConnection()) {
    if (link_ == Link::kConnected) {
      Log(QStringLiteral("refused a second connection from port %1").arg(socket->peerPort()));
      socket->abort();
      socket->deleteLater();
      continue;
    }
    client_ = socket;
    link_ = Link::kConnected;
    partial_.clear();
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &ScenarioPlayer::OnReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &ScenarioPlayer::OnDisconnected);
    Log(QStringLiteral("client connected from port %1").arg(socket->peerPort()));
    if (waiting_ == Waiting::kClient) {
      timeout_.stop();
      waiting_ = Waiting::kNothing;
      const ScenarioStep& step = script_.steps[pc_];
      // Only accept is completed by the connection itself; a step held back in RunStep has yet to
      // run, so pc_ stays on it.
      if (step.kind == StepKind::kAccept) {
        Log(QStringLiteral("ok %1").arg(StepName(step)));
        ++pc_;
      }
    }
    // Data or a close that came before the connects above may not be signalled again, so both are
    // handled by hand.
    if (socket->bytesAvailable() > 0) OnReadyRead();
    if (client_ == socket && socket->state() != QAbstractSocket::ConnectedState) OnDisconnected();
    Run();
  }
}

// TCP keeps no frame borders, so bytes gather in partial_ until a whole frame is there: one and a
// half frames queue one and leave half for the next read. Frames that arrive while no step waits
// for them stay in received_.
void ScenarioPlayer::OnReadyRead() {
  if (!client_) return;
  partial_ += client_->readAll();
  bool arrived = false;
  while (partial_.size() >= static_cast<qsizetype>(net::kFrameSize)) {
    net::CommandFrame frame;
    std::memcpy(frame.data(), partial_.constData(), net::kFrameSize);
    partial_.remove(0, static_cast<qsizetype>(net::kFrameSize));
    Log(QStringLiteral("recv ") + Describe(frame, FrameDirection::kFromClient));
    received_.push_back(frame);
    arrived = true;
  }
  // Called once, after the queue is filled, as a single call can run several steps and use several
  // frames.
  if (arrived && waiting_ == Waiting::kFrame && !finished_) TakeFrames(script_.steps[pc_]);
}

void ScenarioPlayer::OnDisconnected() {
  // A connection we closed ourselves may still report; only the current client counts.
  const auto* from = qobject_cast<QTcpSocket*>(sender());
  // When OnNewConnection calls this directly the sender is the listener, so the cast gives null
  // and the call counts for the current client.
  if (!client_ || (from && from != client_.data())) return;
  OnReadyRead();
  QTcpSocket* socket = client_;
  client_ = nullptr;
  // Unlike kAwaiting, this state does not hold steps back for a new client: expect-close passes at
  // once, and a step that wants a frame fails when the queue runs out.
  link_ = Link::kClosedByClient;
  disconnect(socket, nullptr, this, nullptr);
  socket->deleteLater();
  Log(partial_.isEmpty()
          ? QStringLiteral("client closed the connection")
          : QStringLiteral("client closed the connection (%1 bytes of an unfinished frame dropped)")
                .arg(partial_.size()));
  partial_.clear();
  if (finished_) return;
  if (waiting_ == Waiting::kClientClose) {
    Log(QStringLiteral("ok %1").arg(StepName(script_.steps[pc_])));
    Advance();
  } else if (waiting_ == Waiting::kFrame) {
    TakeFrames(script_.steps[pc_]);
  }
}

void ScenarioPlayer::OnTimeout() {
  if (finished_) return;
  const ScenarioStep& step = script_.steps[pc_];
  switch (waiting_) {
    case Waiting::kPause:
      // Wait steps use kPause too; a send gets here only when it was split.
      if (step.kind == StepKind::kSend) {
        Write(Bytes(step.frame).mid(static_cast<qsizetype>(step.splitAt)),
              QStringLiteral("sent the remaining %1 bytes").arg(net::kFrameSize - step.splitAt));
      }
      Advance();
      return;
    // Only accept puts a limit on this wait, so step.ms is the time that ran out.
    case Waiting::kClient:
      Fail(step, QStringLiteral("no client connected within %1 ms").arg(step.ms));
      return;
    case Waiting::kFrame:
      Fail(step, QStringLiteral("no matching frame from the client within %1 ms").arg(step.ms));
      return;
    case Waiting::kClientClose:
      Fail(step, QStringLiteral("the client kept the connection open for %1 ms").arg(step.ms));
      return;
    case Waiting::kNothing:
      return;
  }
}

void ScenarioPlayer::Fail(const ScenarioStep& step, const QString& why) {
  // Both texts go into one arg call, so a percent marker in the step's name is not filled in with
  // the reason.
  const QString message = QStringLiteral("FAILED %1: %2").arg(StepName(step), why);
  Log(message);
  err_(message);
  Finish(1);
}

void ScenarioPlayer::Finish(int exitCode) {
  if (finished_) return;
  // Set before the blocking write below, so that signals raised during it start no further step.
  finished_ = true;
  waiting_ = Waiting::kNothing;
  timeout_.stop();
  if (client_) {
    // What was written must reach the client before the process goes.
    client_->flush();
    if (client_->bytesToWrite() > 0) client_->waitForBytesWritten(2000);
    client_->readAll();
  }
  Q_EMIT Finished(exitCode);
}

}  // namespace qimbo::server
