/*
 * Moves command frames between TCP sockets and the tables and keeps a journal from which the
 * tables can be rebuilt. Incoming bytes are cut into frames, and a frame either binds its link to
 * a table and seat or goes to the table already bound. Pump then syncs the journal, writes the
 * tables' output to the matching links, prints results and sets the single timer for the earliest
 * deadline, so whatever feeds a table input has to be followed by Pump. Tables stay in tables_
 * after their game ends, which keeps the raw table pointers in links_, reported_ and views_ valid.
 */
#include "server/game_server.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "server/frame_log.h"
#include "server/game/snapshot.h"

namespace qimbo::server {

namespace {

// Closing a link can report the disconnection at once, while the caller still walks the links: it is always
// done from the event loop instead.
void CloseLater(QTcpSocket* socket) {
  // The timer runs once control is back in the event loop, so OnDisconnected cannot erase from
  // links_ under a caller's loop. The pointer reads null if the socket has been destroyed by then.
  QPointer<QTcpSocket> guarded(socket);
  QTimer::singleShot(0, socket, [guarded] {
    if (guarded) guarded->disconnectFromHost();
  });
}

// Login and reconnect are matched against byte 3 of an incoming frame; the reconnect answer is
// only sent.
constexpr int kLogin = 18, kReconnect = 28, kReconnectAnswer = 29;

// Builds a reply from a zeroed frame, with the result in value[3]: a refused login carries 2, a
// refused reconnect 0.
net::CommandFrame Answer(int command, int value3) {
  net::CommandRecord r;
  r.command = static_cast<std::int16_t>(command);
  r.value[3] = static_cast<std::int16_t>(value3);
  net::CommandFrame f{};
  net::EncodeHeader(r, f);
  return f;
}

// Puts a plus sign before gains only: 300 gives "+300", -300 gives "-300" and 0 stays "0".
QString Signed(std::int64_t v) {
  return v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v);
}

}  // namespace

// At least one table is allowed, whatever `maxTables` says; a `games` of 0 or less keeps the
// server running without a limit.
GameServer::GameServer(game::TableOptions options, int maxTables, int games, LineSink out, QObject* parent)
    : QObject(parent),
      options_(options),
      maxTables_(std::max(1, maxTables)),
      games_(games),
      out_(std::move(out)),
      listener_(new QTcpServer(this)) {
  // Now() reads this clock, so it has to run before a table is given a time.
  clock_.start();
  // One shot is enough, because Pump works out the next deadline and sets the timer again after
  // each round.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // The timer stands for the earliest deadline of the running tables without telling whose it
    // is, so the time goes to each table.
    for (auto& t : tables_) t->Advance(Now());
    Pump();
  });
  connect(listener_, &QTcpServer::newConnection, this, &GameServer::OnNewConnection);
}

// OnNewConnection makes the sockets children of this object, so the QObject base deletes them
// after links_ and the other members are already gone.
GameServer::~GameServer() {
  // The sockets go with the server; their last signals must not reach it half destroyed.
  for (auto& [socket, link] : links_) QObject::disconnect(socket, nullptr, this, nullptr);
}

// Accepts connections from this machine only. With port 0 the system picks a free port, which
// Port() then returns.
bool GameServer::Listen(quint16 port, QString* error) {
  if (listener_->listen(QHostAddress::LocalHost, port)) return true;
  if (error) *error = listener_->errorString();
  return false;
}

quint16 GameServer::Port() const {
  return listener_->serverPort();
}

void GameServer::OnNewConnection() {
  // One signal can stand for several waiting connections, so the queue is emptied here.
  while (QTcpSocket* socket = listener_->nextPendingConnection()) {
    socket->setParent(this);
    // A new link has no table and seat -1 until a login or reconnect binds it. References into the
    // map stay valid while other links are added.
    Link& link = links_[socket];
    link.socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { OnDisconnected(socket); });
  }
}

// TCP keeps no frame borders, so bytes collect in `partial` until a whole frame is there. If two
// and a half frames have arrived, two are handled and the half waits for the next call.
void GameServer::OnReadyRead(QTcpSocket* socket) {
  const auto it = links_.find(socket);
  if (it == links_.end()) return;
  Link& link = it->second;
  link.partial += socket->readAll();
  while (link.partial.size() >= static_cast<qsizetype>(net::kFrameSize)) {
    net::CommandFrame frame{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(link.partial.constData()), net::kFrameSize,
                frame.begin());
    link.partial.remove(0, static_cast<qsizetype>(net::kFrameSize));
    OnFrame(link, frame);
    // Handling a frame may have removed the link, and `link` would then dangle when the loop reads
    // `partial` again.
    if (links_.find(socket) == links_.end()) return;
  }
  Pump();
}

void GameServer::OnFrame(Link& link, const net::CommandFrame& frame) {
  if (link.closing) return;
  if (verbose_) {
    out_(QStringLiteral("[%1 ms] seat %2 sent %3")
             .arg(Now())
             .arg(link.seat)
             .arg(QString::fromStdString(DescribeFrame(frame, FrameDirection::kFromClient))));
  }
  const int command = frame[3];
  if (link.table == nullptr) {
    if (command == kLogin) {
      Login(link, frame);
    } else if (command == kReconnect) {
      Reconnect(link, frame);
    }
    return;  // nothing else means anything before a seat
  }
  // Receive returns nothing, so a refusal is noticed by comparing the counters before and after.
  // Out-of-turn refusals are part of the total, and the second counter only chooses the wording.
  const int refusedBefore = link.table->Refused();
  const int lateBefore = link.table->RefusedOutOfTurn();
  link.table->Receive(link.seat, frame, Now());
  if (link.table->Refused() > refusedBefore) {
    out_(QStringLiteral("table %1 seat %2: refused a move (command %3, %4)")
             .arg(link.table->Id())
             .arg(link.seat)
             .arg(command)
             .arg(link.table->RefusedOutOfTurn() > lateBefore ? QStringLiteral("out of turn")
                                                              : QStringLiteral("not a legal move")));
  }
}

// Prefers a free seat at an existing table and opens a new table only when there is none. Finished
// tables do not count towards the limit: with a limit of 2, one finished and one running table
// still leave room for another.
game::Table* GameServer::TableWithSeat() {
  int playing = 0;
  for (auto& t : tables_) {
    if (t->Over()) continue;
    ++playing;
    if (t->FreeSeat() >= 0) return t.get();
  }
  if (playing >= maxTables_) return nullptr;
  const int id = nextTableId_++;
  // The opening line has to precede the table's inputs in the file, so it is written before the
  // recorder is attached and anyone sits down.
  Journal(-1, "open " + std::to_string(id));
  game::Table* table = OpenTable(id);
  // Creates an empty entry, so that a rewrite of the file keeps this table even before its first
  // input.
  stateLines_[id];
  table->SetRecorder([this, id](const game::TableInput& in) { Journal(id, game::FormatInput(in)); });
  return table;
}

game::Table* GameServer::OpenTable(int id) {
  game::TableOptions o = options_;
  // Each table gets its own seed from its id: base seed 1 and id 3 give 4. A rebuilt table needs
  // the same sum to replay to the same state, so ids and the base seed must survive a restart.
  o.seed = options_.seed + static_cast<std::uint64_t>(id);
  tables_.push_back(std::make_unique<game::Table>(id, o));
  return tables_.back().get();
}

// A negative id marks a line that belongs to no table's inputs and is written as it stands; an
// input of table 3 gets "3 " in front. The line is remembered before the append, so a later
// rewrite includes it even if the append failed.
void GameServer::Journal(int tableId, const std::string& line) {
  if (!state_) return;
  const std::string text = tableId < 0 ? line : std::to_string(tableId) + ' ' + line;
  if (tableId >= 0) stateLines_[tableId].push_back(text);
  if (!state_->Append(text)) {
    out_(QStringLiteral("state file: cannot write: %1").arg(QString::fromStdString(state_->LastError())));
  }
}

void GameServer::DropFromState(const game::Table& table) {
  // Erased first, because RewriteState writes whatever stateLines_ still holds.
  stateLines_.erase(table.Id());
  if (state_ && !RewriteState()) {
    out_(QStringLiteral("state file: cannot rewrite: %1").arg(QString::fromStdString(state_->LastError())));
  }
}

// Writes the head with the counters, then for each live table its opening line followed by its
// inputs in order. Requires state_ to be set.
bool GameServer::RewriteState() {
  std::string text = game::StateHead(options_, nextTableId_, gamesOver_);
  for (const auto& [id, lines] : stateLines_) {
    text += "open " + std::to_string(id) + '\n';
    for (const std::string& line : lines) text += line + '\n';
  }
  return state_->Rewrite(text);
}

// A missing or empty file starts a new state. Otherwise the file is parsed, its tables are
// replayed, and the file is written again before play goes on. Returns false with the reason in
// `error`, if given, when the file cannot be read, parsed or written.
bool GameServer::UseStateFile(const QString& path, QString* error) {
  const std::string file = path.toStdString();
  QFile existing(path);
  QByteArray text;
  if (existing.exists()) {
    if (!existing.open(QIODevice::ReadOnly)) {
      if (error) *error = existing.errorString();
      return false;
    }
    text = existing.readAll();
  }
  state_ = std::make_unique<game::StateWriter>();
  std::string why;
  if (text.isEmpty()) {
    if (!state_->Open(file, &why) || !state_->Rewrite(game::StateHead(options_, 0, 0))) {
      if (error) *error = QString::fromStdString(why.empty() ? state_->LastError() : why);
      return false;
    }
    return true;
  }
  const std::optional<game::SavedState> saved = game::ParseState(text.toStdString(), &why);
  if (!saved) {
    if (error) *error = QString::fromStdString(why);
    return false;
  }
  // The saved options replace those given to the constructor, and must do so before OpenTable
  // derives the seeds from them.
  options_ = saved->options;
  nextTableId_ = saved->tablesOpened;
  gamesOver_ = saved->gamesOver;
  // Time resumes just after the last saved input: if that was at 5000, Now() continues from 5001
  // plus the time elapsed since the constructor.
  clockBase_ = saved->lastTime + 1;
  for (const auto& [id, inputs] : saved->tables) {
    game::Table* t = OpenTable(id);
    for (const game::TableInput& in : inputs) t->Replay(in);
    // Hands finished during the replay count as printed, so Report starts with the next one.
    reported_[t] = t->Hands().size();
    // The marker makes Pump pass over this table, and without an entry in stateLines_ it drops out
    // of the rewritten file.
    if (t->Over()) {
      // The game ended as the server went down: it only counts.
      reported_[t] = static_cast<std::size_t>(-1);
      ++gamesOver_;
      continue;
    }
    std::vector<std::string>& lines = stateLines_[id];
    for (const game::TableInput& in : inputs)
      lines.push_back(std::to_string(id) + ' ' + game::FormatInput(in));
    // Attached only after the replay, since the replayed inputs are already in `lines`.
    t->SetRecorder([this, id](const game::TableInput& in) { Journal(id, game::FormatInput(in)); });
    out_(QStringLiteral("state file: table %1 back in hand %2, waiting for its players")
             .arg(id)
             .arg(t->HandNumber()));
  }
  // The file is written anew (without a line the server may have left half written), then the tables wait.
  if (!state_->Open(file, &why)) {
    if (error) *error = QString::fromStdString(why);
    return false;
  }
  if (!RewriteState()) {
    if (error) *error = QString::fromStdString(state_->LastError());
    return false;
  }
  // Restart is an input in its own right, so it follows the recorder's attachment and the rewrite
  // and is appended to the new file.
  for (auto& t : tables_) {
    if (!t->Over()) t->Restart(Now());
  }
  state_->Sync();
  return true;
}

void GameServer::Login(Link& link, const net::CommandFrame& frame) {
  std::string account;
  // The name takes up to 16 bytes, from 16 to 31, and ends earlier at a zero byte.
  for (std::size_t i = 16; i < 32 && frame[i] != 0; ++i) account.push_back(static_cast<char>(frame[i]));
  game::Table* table = TableWithSeat();
  if (table == nullptr && !account.empty()) {
    // Every table is playing and no new one may open: the newcomer watches the first running game.
    for (auto& t : tables_) {
      if (!t->Started() || t->Over()) continue;
      // A table may turn the watcher down with -1, and the next one is tried. The id returned is
      // stored as the link's seat, which is how Pump finds the link for the watcher's frames.
      const int id = t->Watch(Now());
      if (id < 0) continue;
      link.table = t.get();
      link.seat = id;
      out_(QStringLiteral("table %1: %2 watches").arg(t->Id()).arg(QString::fromLatin1(account.c_str())));
      return;
    }
  }
  if (table == nullptr || account.empty()) {
    out_(QStringLiteral("refused a login: %1")
             .arg(table ? QStringLiteral("no name") : QStringLiteral("all tables busy")));
    Refuse(link, Answer(kLogin, 2));
    return;
  }
  link.table = table;
  link.seat = table->Sit(account, Now());
  out_(QStringLiteral("table %1 seat %2: %3 sat down")
           .arg(table->Id())
           .arg(link.seat)
           .arg(QString::fromStdString(table->SeatName(link.seat))));
}

// Offers the ticket to each unfinished table until one gives a seat back; if none does, the link
// is answered and closed.
void GameServer::Reconnect(Link& link, const net::CommandFrame& frame) {
  std::uint32_t ticket = 0;
  // The ticket is stored low byte first, so it is read from the last byte down: bytes 78 56 34 12
  // in hex give 0x12345678.
  for (int i = 3; i >= 0; --i)
    ticket = ticket * 256 + frame[net::kTicketOffset + static_cast<std::size_t>(i)];
  // The number of the last frame the client handled: what follows it is sent again.
  const auto echo = static_cast<std::uint16_t>(frame[net::kEchoOffset] | (frame[net::kEchoOffset + 1] << 8));
  for (auto& t : tables_) {
    if (t->Over()) continue;
    const game::Resumed back = t->Resume(ticket, echo, Now());
    const int seat = back.seat;
    if (seat < 0) continue;
    link.table = t.get();
    link.seat = seat;
    // Whoever held the seat's link before is gone for good.
    for (auto& [socket, other] : links_) {
      if (&other != &link && other.table == t.get() && other.seat == seat) {
        // Without its table the old link gets no more frames, and its disconnection does not call
        // Drop on the seat that was just taken back.
        other.table = nullptr;
        other.closing = true;
        if (other.socket) CloseLater(other.socket);
      }
    }
    out_(QStringLiteral("table %1 seat %2: back after a lost link, %3 hand %4, %5 frames sent again")
             .arg(t->Id())
             .arg(seat)
             .arg(back.playsOn ? QStringLiteral("plays on in") : QStringLiteral("robot finishes"))
             .arg(t->HandNumber())
             .arg(back.framesAgain));
    return;
  }
  out_(QStringLiteral("refused a reconnect: no seat waits for that ticket"));
  net::CommandFrame no = Answer(kReconnectAnswer, 0);
  Refuse(link, no);
}

// The answer still goes out, because disconnectFromHost waits for pending data to be written.
// Until the socket reports its end the link stays in links_, where `closing` makes OnFrame ignore
// further input.
void GameServer::Refuse(Link& link, const net::CommandFrame& answer) {
  link.closing = true;
  if (!link.socket) return;
  link.socket->write(reinterpret_cast<const char*>(answer.data()), static_cast<qint64>(answer.size()));
  CloseLater(link.socket);
}

void GameServer::OnDisconnected(QTcpSocket* socket) {
  const auto it = links_.find(socket);
  if (it == links_.end()) return;
  // Copied because the erase destroys the original, which is still needed below.
  Link link = it->second;
  links_.erase(it);
  // Deletion is deferred because this runs inside the socket's own signal.
  socket->deleteLater();
  // A link marked closing was refused, replaced or closed at the table's request, so its end is
  // not a lost player.
  if (link.table != nullptr && !link.closing && !link.table->Over()) {
    out_(QStringLiteral("table %1 seat %2: link lost, the seat waits for its player")
             .arg(link.table->Id())
             .arg(link.seat));
    link.table->Drop(link.seat, Now());
  }
  Pump();
}

void GameServer::Report(game::Table& table) {
  // The counter starts at 0 for a new table and is advanced in place. With 2 hands printed and 3
  // in the history, only the third is printed.
  std::size_t& done = reported_[&table];
  const auto& hands = table.Hands();
  for (; done < hands.size(); ++done) {
    const game::HandRecord& h = hands[done];
    QString line = QStringLiteral("table %1 hand %2: ").arg(table.Id()).arg(h.number);
    if (h.winner < 0) {
      line += QStringLiteral("drawn");
    } else if (h.discarder < 0) {
      line += QStringLiteral("%1 wins on the own draw").arg(QString::fromStdString(table.SeatName(h.winner)));
    } else {
      line += QStringLiteral("%1 wins on %2's discard")
                  .arg(QString::fromStdString(table.SeatName(h.winner)),
                       QString::fromStdString(table.SeatName(h.discarder)));
    }
    line += QStringLiteral(" |");
    for (int s = 0; s < 4; ++s) {
      line +=
          QStringLiteral(" %1 %2 (%3)")
              .arg(QString::fromStdString(table.SeatName(s)), Signed(h.change[static_cast<std::size_t>(s)]))
              .arg(h.coins[static_cast<std::size_t>(s)]);
    }
    out_(line);
  }
}

// Prints only when the description differs from the last one, since Pump runs far more often than
// the hand changes.
void GameServer::ReportView(game::Table& table) {
  const rules::HandEngine* engine = table.Engine();
  if (engine == nullptr) return;
  const std::string view = game::DescribeHand(*engine);
  std::string& shown = views_[&table];
  if (view == shown) return;
  shown = view;
  out_(QStringLiteral("[%1 ms] table %2 view: %3")
           .arg(Now())
           .arg(table.Id())
           .arg(QString::fromStdString(view)));
}

void GameServer::Pump() {
  std::int64_t next = -1;
  bool finished = false;
  // What changed the tables is on the disk before any frame it produced leaves.
  if (state_ && !state_->Sync()) {
    out_(QStringLiteral("state file: cannot sync: %1").arg(QString::fromStdString(state_->LastError())));
  }
  for (auto& t : tables_) {
    // A finished table whose end has been announced carries the marker and is skipped. The count
    // check comes first so that the lookup does not add an entry.
    const bool wasOver =
        reported_.count(t.get()) && t->Over() && reported_[t.get()] == static_cast<std::size_t>(-1);
    if (wasOver) continue;
    // Taking the output empties the table's queue, so a frame for a seat without a usable link is
    // not kept here for later.
    for (const game::Outgoing& o : t->TakeOutput()) {
      for (auto& [socket, link] : links_) {
        if (link.table != t.get() || link.seat != o.seat || !link.socket) continue;
        if (o.close) {
          // Set at once, so that later frames of this same batch are not written to a link about
          // to close.
          link.closing = true;
          CloseLater(link.socket);
        } else if (!link.closing) {
          if (verbose_) {
            out_(QStringLiteral("[%1 ms] to seat %2: %3")
                     .arg(Now())
                     .arg(o.seat)
                     .arg(QString::fromStdString(DescribeFrame(o.frame, FrameDirection::kToClient))));
          }
          link.socket->write(reinterpret_cast<const char*>(o.frame.data()),
                             static_cast<qint64>(o.frame.size()));
        }
      }
    }
    if (verbose_) ReportView(*t);
    Report(*t);
    if (t->Over()) {
      const auto c = t->Coins();
      out_(QStringLiteral("table %1 game over after %2 hands | coins %3 %4 %5 %6")
               .arg(t->Id())
               .arg(t->Hands().size())
               .arg(c[0])
               .arg(c[1])
               .arg(c[2])
               .arg(c[3]));
      out_(QStringLiteral("table %1 started again after a settlement: %2 %3 %4 %5")
               .arg(t->Id())
               .arg(t->Readies(0))
               .arg(t->Readies(1))
               .arg(t->Readies(2))
               .arg(t->Readies(3)));
      if (t->Refused() > 0) out_(QStringLiteral("table %1 refused %2 moves").arg(t->Id()).arg(t->Refused()));
      reported_[t.get()] = static_cast<std::size_t>(-1);
      // Counted before DropFromState, which writes the total into the file's head.
      ++gamesOver_;
      DropFromState(*t);
      // The total includes games finished before a restart, since UseStateFile restores it.
      finished = finished || (games_ > 0 && gamesOver_ >= games_);
      continue;
    }
    // A `next` of -1 means no deadline found so far; after the loop it holds the earliest one of
    // the tables still playing.
    if (const auto d = t->NextDeadline()) next = next < 0 ? *d : std::min(next, *d);
  }
  if (finished) {
    // Let the closing frames leave before the program ends.
    QTimer::singleShot(500, this, [this] { Q_EMIT Finished(0); });
    return;
  }
  if (next >= 0) {
    // An overdue deadline gives 0 and fires at once. The upper bound, about 12 days, keeps the
    // value within int; waking early does no harm, as Pump sets the timer again for the rest.
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(next - Now(), 0, 1 << 30)));
  } else {
    // A timer left from an earlier round would otherwise still fire with no deadline behind it.
    timer_.stop();
  }
}

}  // namespace qimbo::server
