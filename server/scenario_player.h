#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

#include "server/scenario_script.h"

class QTcpServer;
class QTcpSocket;

namespace qimbo::server {

// Plays a scenario against the table client that connects to it: one client at a time on loopback. Every
// frame the client sends is logged as it arrives; the steps that wait for the client's frames take them from
// the frames received and not yet taken.
class ScenarioPlayer : public QObject {
  Q_OBJECT

 public:
  // `out` gets the log (one line per event), `err` the reason of a failed run.
  using LineSink = std::function<void(const QString&)>;
  ScenarioPlayer(ScenarioScript script, LineSink out, LineSink err, QObject* parent = nullptr);
  ~ScenarioPlayer() override;

  // Listens on 127.0.0.1; port 0 picks a free one. False with `error` set when the port cannot be had.
  bool Listen(quint16 port, QString* error);
  quint16 Port() const;

  // Plays the steps; Finished tells the outcome: 0 when every step passed, 1 when one failed.
  void Start();

 Q_SIGNALS:
  void Finished(int exitCode);

 private:
  enum class Link { kAwaiting, kConnected, kClosedByClient };
  enum class Waiting { kNothing, kClient, kFrame, kClientClose, kPause };

  void OnNewConnection();
  void OnReadyRead();
  void OnDisconnected();
  void OnTimeout();

  void Run();                                 // plays steps until one has to wait
  bool RunStep(const ScenarioStep& step);     // false when the step waits
  void TakeFrames(const ScenarioStep& step);  // recv/expect/seek: pass, fail, or wait for more
  void WaitFor(Waiting what, int timeoutMs);
  void Advance();
  void Write(const QByteArray& bytes, const QString& what);
  void Fail(const ScenarioStep& step, const QString& why);
  void Finish(int exitCode);
  void Log(const QString& line);
  QString StepName(const ScenarioStep& step) const;

  ScenarioScript script_;
  LineSink out_, err_;
  QTcpServer* listener_;
  QPointer<QTcpSocket> client_;
  Link link_ = Link::kAwaiting;
  QByteArray partial_;                      // bytes of a frame not yet complete
  std::deque<net::CommandFrame> received_;  // frames not yet taken by a step
  std::size_t pc_ = 0;                      // the step being played
  Waiting waiting_ = Waiting::kNothing;
  QTimer timeout_;
  QElapsedTimer clock_;
  bool batching_ = false;
  QByteArray batch_;
  int batchFrames_ = 0;
  bool finished_ = false;
};

}  // namespace qimbo::server
