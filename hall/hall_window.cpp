/*
 * Carries messages between a hall and its table clients over a local socket, and plays scripted
 * steps through it. HallWindow collects each table's bytes until a record is whole and emits it;
 * Post sends a record to the connected tables. HallStepRunner works through a queue of steps,
 * stopping at a pause or at an awaited message and going on from the timer or from the next
 * message.
 */
#include "hall/hall_window.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "platform/hall_link.h"

namespace qimbo::hall {

// Record 22 with zero parameters gives "22"; 1125 with 3 and 0 gives "1125 3 0".
QString DescribeHallMessage(const desktop::HallRecord& record) {
  if (record.message == platform::kSysCommand && record.lParam == 0) {
    if (record.wParam == platform::kScRestore) return QStringLiteral("restore");
    if (record.wParam == platform::kScMinimize) return QStringLiteral("minimize");
  }
  if (record.wParam == 0 && record.lParam == 0) return QString::number(record.message);
  return QStringLiteral("%1 %2 %3").arg(record.message).arg(record.wParam).arg(record.lParam);
}

HallWindow::HallWindow(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  connect(server_, &QLocalServer::newConnection, this, &HallWindow::OnNewConnection);
}

bool HallWindow::Listen(const QString& path, QString* error) {
  QLocalSocket probe;
  // An answer proves that a live hall holds this path; only without one may the socket file be
  // removed below. The probe can block for up to 500 ms.
  probe.connectToServer(path);
  if (probe.waitForConnected(500)) {
    if (error) *error = QStringLiteral("another hall with this title is running (%1)").arg(path);
    return false;
  }
  // A hall that crashed leaves its socket file behind, and listening would fail on it.
  QLocalServer::removeServer(path);
  // Takes effect only if set before listen().
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    if (error) *error = QStringLiteral("cannot listen at %1: %2").arg(path, server_->errorString());
    return false;
  }
  return true;
}

int HallWindow::Post(const desktop::HallRecord& record) {
  const QByteArray bytes = desktop::EncodeHallRecord(record);
  int reached = 0;
  for (QLocalSocket* table : tables_) {
    if (table->state() != QLocalSocket::ConnectedState) continue;
    table->write(bytes);
    table->flush();
    ++reached;
  }
  return reached;
}

void HallWindow::Close() {
  server_->close();
  // abort() runs the disconnected handler at once, which takes the table out of tables_, so the
  // loop needs a copy.
  const QList<QLocalSocket*> tables = tables_;
  for (QLocalSocket* table : tables) table->abort();
}

void HallWindow::OnNewConnection() {
  while (QLocalSocket* table = server_->nextPendingConnection()) {
    tables_.append(table);
    connect(table, &QLocalSocket::readyRead, this, [this, table] { OnReadyRead(table); });
    connect(table, &QLocalSocket::disconnected, this, [this, table] {
      // Delivers records that arrived just before the end, before their buffer is dropped.
      OnReadyRead(table);
      tables_.removeAll(table);
      pending_.remove(table);
      table->deleteLater();
      Q_EMIT TableDisconnected();
    });
    // Data that came before readyRead was connected would otherwise lie unread until more arrives.
    if (table->bytesAvailable() > 0) OnReadyRead(table);
  }
}

void HallWindow::OnReadyRead(QLocalSocket* table) {
  // One buffer for each table, so partial records of two tables do not mix.
  QByteArray& buffer = pending_[table];
  buffer.append(table->readAll());
  while (const std::optional<desktop::HallRecord> record = desktop::TakeHallRecord(buffer)) {
    Q_EMIT MessageReceived(*record);
  }
}

HallStepRunner::HallStepRunner(HallWindow& window, QObject* parent) : QObject(parent), window_(window) {
  pause_.setSingleShot(true);
  connect(&pause_, &QTimer::timeout, this, &HallStepRunner::Run);
  connect(&window_, &HallWindow::MessageReceived, this, &HallStepRunner::OnMessage);
}

void HallStepRunner::Append(const std::vector<HallStep>& steps) {
  const bool idle = steps_.empty();
  steps_.insert(steps_.end(), steps.begin(), steps.end());
  // An empty queue is not enough: a wait step is already removed while its pause runs.
  if (idle && !pause_.isActive() && !awaiting_) Run();
}

void HallStepRunner::OnMessage(const desktop::HallRecord& record) {
  heard_.push_back(record.message);
  if (awaiting_) Run();
}

void HallStepRunner::Run() {
  awaiting_ = false;
  while (!steps_.empty()) {
    const HallStep step = steps_.front();
    switch (step.kind) {
      case HallStep::Kind::kSend: {
        const int reached = window_.Post({step.message, step.wParam, step.lParam});
        Q_EMIT Posted(reached > 0 ? QStringLiteral("sent %1").arg(step.message)
                                  : QStringLiteral("no table connected; %1 not sent").arg(step.message));
        break;
      }
      case HallStep::Kind::kWait:
        // Removed before the pause, or Run would meet the same wait again on the timeout.
        steps_.pop_front();
        pause_.start(step.ms);
        return;
      case HallStep::Kind::kAwait: {
        bool found = false;
        // Looks through messages heard earlier too, dropping those before the match: awaiting 771
        // with 1127, 771, 22 heard leaves 22.
        while (!heard_.empty() && !found) {
          found = heard_.front() == step.message;
          heard_.pop_front();
        }
        if (!found) {
          // The step stays at the front, and the next message runs it again.
          awaiting_ = true;
          return;
        }
        break;
      }
    }
    steps_.pop_front();
  }
}

}  // namespace qimbo::hall
