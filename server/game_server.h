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
#include <optional>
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
//
// Whatever it listens on is treated as the internet: a connection has a few seconds to log in, one address
// holds a bounded number of connections that are not at a table (a newcomer pushes out the oldest of them),
// the server as a whole holds fewer links than it has descriptors, a table takes a bounded number of
// watchers, a player's chat is held to the client's own pace, and wrong reconnect tickets cost a guesser
// time.
class GameServer : public QObject {
  Q_OBJECT

 public:
  using LineSink = std::function<void(const QString&)>;

  struct Limits {
    int loginMs = 10000;  // from the connection to a login or reconnect request
    int idleMs = 30000;   // a link at no table (a request held back, frames that mean nothing yet)
    int perAddress = 16;  // links from one address that hold no player's seat
    // Links in all; 0: as many as the descriptor limit leaves room for.
    int total = 0;
    int watchersPerTable = 16;
    // A player's chat lines: one per gap, as the client paces typed lines, with a few at once (the client's
    // send button and its phrases are not paced).
    int chatGapMs = 800;
    int chatBurst = 4;
    // Item messages travel as chat frames too: a few at once, then one per chat gap.
    int itemBurst = 8;
    // Reconnect requests one address may make at once, then one per this many milliseconds.
    int reconnectBurst = 4;
    int reconnectRefillMs = 2000;
    qint64 maxBacklogBytes = 1 << 20;  // frames waiting for a client that does not read: it is dropped
  };
  // `maxTables` tables play at once; `games` > 0 ends the server (Finished) after that many games.
  // `err` gets the lines an operator must see even without the log (the server full).
  GameServer(game::TableOptions options, int maxTables, int games, LineSink out, QObject* parent = nullptr,
             LineSink err = nullptr);
  void SetLimits(const Limits& limits) { limits_ = limits; }
  // Logs every frame in and out (for finding out what a client and the table said to each other).
  void SetVerbose(bool on) { verbose_ = on; }
  ~GameServer() override;

  // Keeps the tables in the state file `path` (see state_file.h). When the file holds tables already (the
  // server was stopped or killed), they are rebuilt as they stood, with the options they were made with, and
  // wait for their players to come back with their tickets. Call before Listen.
  bool UseStateFile(const QString& path, QString* error);

  // `address`: a numeric address to listen on (127.0.0.1 for this machine only, 0.0.0.0 or :: for all).
  bool Listen(const QString& address, quint16 port, QString* error);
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
    QString address;
    std::int64_t since = 0;  // connected
    std::int64_t heard = 0;  // the last whole frame
    // A reconnect request waiting until its address may try another ticket.
    std::optional<net::CommandFrame> held;
    // Chat pacing: lines that may pass now and when that was counted, the last chat frame at all, whether
    // this burst was told.
    double chatTokens = 0;
    std::int64_t chatAt = 0, chatSeen = -1'000'000;
    bool chatTold = false;
    double itemTokens = 0;
    std::int64_t itemAt = 0;
    std::uint16_t lastNumber = 0;  // the number of the last frame sent to the link
    std::int64_t closedAt = -1;    // when the sweep first saw it closing
  };

  // Wrong reconnect tickets from one address: a budget of tries that refills slowly, and one log line.
  struct Guesser {
    double tokens = 0;
    std::int64_t at = 0;
    int wrong = 0;
    std::int64_t lastWrong = 0;
  };

  bool HoldsSeat(const Link& link) const {
    return link.table != nullptr && link.seat < game::Table::kFirstWatcher;
  }
  int TotalLimit() const;
  // Closes the longest-waiting link that is at no table and has no request held, among those `from` (all
  // when empty); false when there is none.
  bool PushOutOldestSilent(const QString& from);
  void Forget(QTcpSocket* socket);  // the link goes without a word (it said nothing worth an answer)
  void Sweep();                     // time limits, held requests, forgotten guessers
  bool PaceChat(Link& link, const net::CommandFrame& frame);
  void CheckTicket(Link& link, const net::CommandFrame& frame);
  void FreeTable(game::Table* table);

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
  QTimer sweep_;
  QElapsedTimer clock_;
  LineSink err_;
  Limits limits_;
  bool fullTold_ = false;
  std::map<QString, Guesser> guessers_;
  std::int64_t clockBase_ = 0;
  std::unique_ptr<game::StateWriter> state_;            // null without a state file
  std::map<int, std::vector<std::string>> stateLines_;  // per live table id, its inputs as written
};

}  // namespace qimbo::server
