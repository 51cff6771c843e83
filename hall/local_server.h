#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <optional>

namespace qimbo::hall {

// The table server the hall runs for a game on this machine: qimbo-server in game mode with robots on a free
// loopback port, one table, for as long as the hall needs it.
class LocalServer : public QObject {
  Q_OBJECT

 public:
  explicit LocalServer(QObject* parent = nullptr);
  ~LocalServer() override;

  // Starts the server (`program`) for games of `hands` hands with `turnSeconds` to a turn; `Ready` follows
  // once it listens, or `Failed`.
  void Start(const QString& program, int hands, int turnSeconds, std::optional<quint64> seed);
  // Ends the server and waits for it.
  void Stop();
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  int Port() const { return port_; }
  // The last game's end as the server reported it ("after N hands | coins ..."), empty before the first.
  QString LastGameOver() const { return gameOver_; }
  // How many games the server has reported over since it started.
  int GamesOver() const { return gamesOver_; }

 Q_SIGNALS:
  void Ready(int port);
  void Failed(const QString& why);

 private:
  void OnOutput();

  QProcess process_;
  QByteArray pending_;  // part of a line not yet ended
  QString lastLine_;
  QString gameOver_;
  int gamesOver_ = 0;
  int port_ = 0;
};

}  // namespace qimbo::hall
