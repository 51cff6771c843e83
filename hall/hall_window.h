#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>

#include "desktop/hall_protocol.h"
#include "hall/hall_script.h"

class QLocalServer;
class QLocalSocket;

namespace qimbo::hall {

// How the hall prints a message from the table: "restore" and "minimize" for the two window commands, the
// number for a message without parameters, else the number and both parameters.
QString DescribeHallMessage(const desktop::HallRecord& record);

// The hall's window as the table sees it: a local socket named after the window's title. Tables connect to
// it to post their messages and receive the hall's on the same connection.
class HallWindow : public QObject {
  Q_OBJECT

 public:
  explicit HallWindow(QObject* parent = nullptr);

  // Listens at `path`. A socket file left by a hall that is gone is removed first; a hall that still answers
  // there keeps its title and this one gives up (false, with `error`).
  bool Listen(const QString& path, QString* error);

  // Posts a message to every connected table; returns how many were reached.
  int Post(const desktop::HallRecord& record);
  int TableCount() const { return static_cast<int>(tables_.size()); }
  // The window goes away: no table can find it any more and every link to it is closed, which ends the
  // tables that belong to it.
  void Close();

 Q_SIGNALS:
  void MessageReceived(const qimbo::desktop::HallRecord& record);
  void TableDisconnected();

 private:
  void OnNewConnection();
  void OnReadyRead(QLocalSocket* table);

  QLocalServer* server_;
  QList<QLocalSocket*> tables_;
  QHash<QLocalSocket*, QByteArray> pending_;  // part of a record not yet complete, per table
};

// Plays hall steps in order: posts messages, pauses, and waits for the table's messages. A message the table
// sent since the last await counts for the next await, so a fast table cannot slip past it.
class HallStepRunner : public QObject {
  Q_OBJECT

 public:
  HallStepRunner(HallWindow& window, QObject* parent = nullptr);
  void Append(const std::vector<HallStep>& steps);

 Q_SIGNALS:
  void Posted(const QString& line);  // a note for the log

 private:
  void Run();
  void OnMessage(const desktop::HallRecord& record);

  HallWindow& window_;
  std::deque<HallStep> steps_;
  std::deque<std::uint32_t> heard_;  // table messages not yet matched by an await
  QTimer pause_;
  bool awaiting_ = false;
};

}  // namespace qimbo::hall
