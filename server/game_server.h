#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/game/state_file.h"
#include "server/game/table.h"

class QTcpServer;
class QTcpSocket;

namespace qimbo::server {

// Game mode of qimbo-server: the sockets and the clock around the tables. A client that logs in takes the
// first free seat of a table that has not started; a reconnect request with its ticket takes its seat back.
// Each table's deadlines run on one timer; everything else is the table's business.
class GameServer : public QObject {
  Q_OBJECT

 public:
  using LineSink = std::function<void(const QString&)>;
  // `maxTables` tables play at once; `games` > 0 ends the server (Finished) after that many games.
  GameServer(game::TableOptions options, int maxTables, int games, LineSink out, QObject* parent = nullptr);
  // Logs every frame in and out (for finding out what a client and the table said to each other).
  void SetVerbose(bool on) { verbose_ = on; }
  ~GameServer() override;

  // Keeps the tables in the state file `path` (see state_file.h). When the file holds tables already (the
  // server was stopped or killed), they are rebuilt as they stood, with the options they were made with, and
  // wait for their players to come back with their tickets. Call before Listen.
  bool UseStateFile(const QString& path, QString* error);

  bool Listen(quint16 port, QString* error);
  quint16 Port() const;

 Q_SIGNALS:
  void Finished(int exitCode);

 private:
  struct Link {
    QPointer<QTcpSocket> socket;
    QByteArray partial;
    game::Table* table = nullptr;
    int seat = -1;
    bool closing = false;
  };

  void OnNewConnection();
  void OnReadyRead(QTcpSocket* socket);
  void OnDisconnected(QTcpSocket* socket);
  void OnFrame(Link& link, const net::CommandFrame& frame);
  void Login(Link& link, const net::CommandFrame& frame);
  void Reconnect(Link& link, const net::CommandFrame& frame);
  void Refuse(Link& link, const net::CommandFrame& answer);
  game::Table* TableWithSeat();
  void Pump();  // sends what the tables produced, reports hands, sets the timer
  void Report(game::Table& table);
  // With --verbose: the table as it stands (wall, hands, melds, pens), whenever it has changed.
  void ReportView(game::Table& table);
  // The tables' clock: it goes on from the last time in the state file, so the deadlines of a rebuilt table
  // mean what they meant before.
  std::int64_t Now() const { return clockBase_ + clock_.elapsed(); }
  game::Table* OpenTable(int id);
  void Journal(int tableId, const std::string& line);
  void DropFromState(const game::Table& table);  // a finished game: the state file keeps only live tables
  bool RewriteState();

  game::TableOptions options_;
  int maxTables_;
  int games_;
  int gamesOver_ = 0;
  bool verbose_ = false;
  int nextTableId_ = 0;
  LineSink out_;
  QTcpServer* listener_;
  std::vector<std::unique_ptr<game::Table>> tables_;
  std::map<QTcpSocket*, Link> links_;
  std::map<game::Table*, std::size_t> reported_;  // hands already printed per table
  std::map<game::Table*, std::string> views_;     // the view last printed per table
  QTimer timer_;
  QElapsedTimer clock_;
  std::int64_t clockBase_ = 0;
  std::unique_ptr<game::StateWriter> state_;            // null without a state file
  std::map<int, std::vector<std::string>> stateLines_;  // per live table id, its inputs as written
};

}  // namespace qimbo::server
