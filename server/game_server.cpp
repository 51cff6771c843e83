#include "server/game_server.h"

#include <sys/random.h>
#include <sys/resource.h>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "server/frame_log.h"
#include "server/game/snapshot.h"
#include "text/gbk.h"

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

// A reconnect ticket nobody can work out from the seed or from other tickets: the system's random source.
// The frame gives the ticket 32 bits; 0 means "no ticket" to a client.
std::uint32_t DrawTicket() {
  std::uint32_t t = 0;
  while (t == 0) {
    const ssize_t n = ::getrandom(&t, sizeof t, 0);
    if (n != static_cast<ssize_t>(sizeof t) && errno != EINTR) {
      std::perror("qimbo-server: getrandom");
      std::abort();  // without a random source no ticket can be given out safely
    }
  }
  return t;
}

// The login key a login or reconnect request carries from byte 32 (the reconnect request keeps the login
// request's bytes there, up to where its own fields begin).
std::string LoginKey(const net::CommandFrame& f) {
  std::string key;
  for (std::size_t i = 32; i < 32 + game::Table::kKeyBytes && f[i] != 0; ++i)
    key.push_back(static_cast<char>(f[i]));
  return key;
}

// Item messages share the chat frame; the item component marks them in bytes 236-239.
bool ItemMessage(const net::CommandFrame& f) {
  const std::uint32_t marker = (static_cast<std::uint32_t>(f[236]) << 24) |
                               (static_cast<std::uint32_t>(f[237]) << 16) |
                               (static_cast<std::uint32_t>(f[238]) << 8) | f[239];
  return marker == 272 || marker == 260;
}

// Puts a plus sign before gains only: 300 gives "+300", -300 gives "-300" and 0 stays "0".
QString Signed(std::int64_t v) {
  return v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v);
}

}  // namespace

GameServer::GameServer(game::TableOptions options, int maxTables, int games, LineSink out, QObject* parent,
                       LineSink err)
    : QObject(parent),
      options_(options),
      maxTables_(std::max(1, maxTables)),
      games_(games),
      out_(std::move(out)),
      listener_(new QTcpServer(this)),
      err_(std::move(err)) {
  if (!err_) err_ = out_;
  clock_.start();
  sweep_.setInterval(1000);
  connect(&sweep_, &QTimer::timeout, this, &GameServer::Sweep);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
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

bool GameServer::Listen(const QString& address, quint16 port, QString* error) {
  QHostAddress host;
  if (!host.setAddress(address)) {
    if (error) *error = QStringLiteral("'%1' is not a numeric address").arg(address);
    return false;
  }
  if (listener_->listen(host, port)) return true;
  if (error) *error = listener_->errorString();
  return false;
}

// Every link holds a descriptor; the state file, its rewrite and the event loop need a few more. Beyond the
// limit the system refuses to accept, and a listener that cannot accept is woken again and again.
int GameServer::TotalLimit() const {
  int limit = limits_.total > 0 ? limits_.total : 1000;
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur != RLIM_INFINITY) {
    const auto room = static_cast<long long>(r.rlim_cur) - 32;
    limit = static_cast<int>(std::clamp<long long>(room, 1, limit));
  }
  return limit;
}

quint16 GameServer::Port() const {
  return listener_->serverPort();
}

void GameServer::OnNewConnection() {
  while (QTcpSocket* socket = listener_->nextPendingConnection()) {
    socket->setParent(this);
    const QString address = socket->peerAddress().toString();
    // One address: a newcomer pushes out the oldest of its links that never got to a table, so a flood of
    // silent connections never keeps a real player out.
    int fromAddress = 0;
    for (const auto& [s, l] : links_) fromAddress += !HoldsSeat(l) && l.address == address ? 1 : 0;
    bool room = fromAddress < limits_.perAddress || PushOutOldestSilent(address);
    if (room && static_cast<int>(links_.size()) >= TotalLimit()) {
      if (!fullTold_) {
        fullTold_ = true;
        err_(QStringLiteral("qimbo-server: %1 connections, as many as it takes; the oldest that have not "
                            "logged in make room for new ones")
                 .arg(links_.size()));
      }
      room = PushOutOldestSilent(QString());
    }
    if (!room) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // What a link may have waiting to be read is bounded; beyond it the system holds the bytes back.
    socket->setReadBufferSize(32 * 1024);
    Link& link = links_[socket];
    link.socket = socket;
    link.address = address;
    link.since = link.heard = link.chatAt = link.itemAt = Now();
    link.chatTokens = limits_.chatBurst;
    link.itemTokens = limits_.itemBurst;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { OnDisconnected(socket); });
  }
  if (!sweep_.isActive()) sweep_.start();
}

bool GameServer::PushOutOldestSilent(const QString& from) {
  QTcpSocket* oldest = nullptr;
  std::int64_t since = std::numeric_limits<std::int64_t>::max();
  for (const auto& [socket, link] : links_) {
    if (link.table != nullptr || link.held || (!from.isEmpty() && link.address != from)) continue;
    if (link.since < since) {
      since = link.since;
      oldest = socket;
    }
  }
  if (oldest == nullptr) return false;
  Forget(oldest);
  return true;
}

void GameServer::Forget(QTcpSocket* socket) {
  links_.erase(socket);
  QObject::disconnect(socket, nullptr, this, nullptr);
  socket->abort();
  socket->deleteLater();
  if (static_cast<int>(links_.size()) < TotalLimit() / 2) fullTold_ = false;
}

void GameServer::Sweep() {
  const std::int64_t now = Now();
  // Held reconnect requests, oldest first, as their addresses may try again.
  std::vector<std::pair<std::int64_t, QTcpSocket*>> held;
  std::vector<QTcpSocket*> expired;
  for (auto& [socket, link] : links_) {
    if (link.closing) {
      // Closed by the server: a few seconds for its last frames to leave, then it goes, read or not.
      if (link.closedAt < 0) link.closedAt = now;
      if (now - link.closedAt >= 5000) expired.push_back(socket);
      continue;
    }
    if (link.table != nullptr) continue;
    if (link.held) {
      held.emplace_back(link.heard, socket);
      if (now - link.heard >= limits_.idleMs) expired.push_back(socket);
    } else if (now - link.since >= limits_.loginMs || now - link.heard >= limits_.idleMs) {
      expired.push_back(socket);
    }
  }
  for (QTcpSocket* socket : expired) Forget(socket);
  std::sort(held.begin(), held.end());
  for (const auto& [at, socket] : held) {
    const auto it = links_.find(socket);
    if (it == links_.end() || !it->second.held) continue;
    const net::CommandFrame frame = *it->second.held;
    it->second.held.reset();
    Reconnect(it->second, frame);
  }
  for (auto it = guessers_.begin(); it != guessers_.end();) {
    Guesser& g = it->second;
    const bool rested =
        now - g.at >= static_cast<std::int64_t>(limits_.reconnectBurst) * limits_.reconnectRefillMs;
    if (rested && now - g.lastWrong >= 60000) {
      if (g.wrong > 1) {
        out_(QStringLiteral("%1: %2 wrong reconnect tickets in all").arg(it->first).arg(g.wrong));
      }
      it = guessers_.erase(it);
    } else {
      ++it;
    }
  }
  if (links_.empty() && guessers_.empty()) sweep_.stop();
  Pump();
}

void GameServer::OnReadyRead(QTcpSocket* socket) {
  const auto it = links_.find(socket);
  if (it == links_.end()) return;
  Link& link = it->second;
  link.partial += socket->readAll();
  // The frames are taken from the front and the rest moved down once: a client that sends a great many at
  // once must not make each frame cost a move of everything behind it.
  qsizetype at = 0;
  const auto size = static_cast<qsizetype>(net::kFrameSize);
  while (link.partial.size() - at >= size) {
    net::CommandFrame frame{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(link.partial.constData() + at), net::kFrameSize,
                frame.begin());
    at += size;
    OnFrame(link, frame);
    if (links_.find(socket) == links_.end()) return;
  }
  link.partial.remove(0, at);
  Pump();
}

void GameServer::OnFrame(Link& link, const net::CommandFrame& frame) {
  if (link.closing) return;
  link.heard = Now();
  if (verbose_) {
    out_(QStringLiteral("[%1 ms] seat %2 sent %3")
             .arg(Now())
             .arg(link.seat)
             .arg(QString::fromStdString(DescribeFrame(frame, FrameDirection::kFromClient))));
  }
  const int command = frame[3];
  if (link.table == nullptr) {
    if (link.held) return;  // one request at a time
    if (command == kLogin) {
      Login(link, frame);
    } else if (command == kReconnect) {
      Reconnect(link, frame);
    }
    return;  // nothing else means anything before a seat
  }
  if (command == 19 && HoldsSeat(link) && !PaceChat(link, frame)) return;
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
  options_ = saved->options;
  nextTableId_ = saved->tablesOpened;
  gamesOver_ = saved->gamesOver;
  clockBase_ = saved->lastTime + 1;
  for (const auto& entry : saved->tables) {
    const int id = entry.first;
    const std::vector<game::TableInput>& inputs = entry.second;
    game::Table* t = OpenTable(id);
    for (const game::TableInput& in : inputs) t->Replay(in);
    reported_[t] = t->Hands().size();
    if (t->Over()) {
      // The game ended as the server went down: it only counts.
      ++gamesOver_;
      FreeTable(t);
      continue;
    }
    std::vector<std::string>& lines = stateLines_[id];
    for (const game::TableInput& in : inputs)
      lines.push_back(std::to_string(id) + ' ' + game::FormatInput(in));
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
  for (auto& t : tables_) {
    if (!t->Over()) t->Restart(Now());
  }
  state_->Sync();
  // The tables' clocks run from now: a seat waits for its player the resume wait and no longer, whether or
  // not anyone connects.
  Pump();
  return true;
}

void GameServer::Login(Link& link, const net::CommandFrame& frame) {
  std::string account;
  for (std::size_t i = 16; i < 32 && frame[i] != 0; ++i) account.push_back(static_cast<char>(frame[i]));
  game::Table* table = TableWithSeat();
  if (table == nullptr && !account.empty()) {
    // Every table is playing and no new one may open: the newcomer watches the first running game.
    for (auto& t : tables_) {
      if (!t->Started() || t->Over()) continue;
      int watching = 0;
      for (const auto& [socket, other] : links_)
        watching += other.table == t.get() && !HoldsSeat(other) ? 1 : 0;
      if (watching >= limits_.watchersPerTable) continue;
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
  link.seat = table->Sit(account, Now(), DrawTicket(), LoginKey(frame));
  out_(QStringLiteral("table %1 seat %2: %3 sat down")
           .arg(table->Id())
           .arg(link.seat)
           .arg(QString::fromStdString(table->SeatName(link.seat))));
}

// A client that follows the protocol sends one reconnect request per connection, so a connection gets one
// try. An address gets a few at once and then one every couple of seconds: the requests beyond that wait
// (the link stays open) rather than being refused, so a player behind the same address as a guesser still
// gets back in, only later.
void GameServer::Reconnect(Link& link, const net::CommandFrame& frame) {
  const std::int64_t now = Now();
  Guesser& g = guessers_.try_emplace(link.address, Guesser{static_cast<double>(limits_.reconnectBurst), now})
                   .first->second;
  g.tokens = std::min<double>(limits_.reconnectBurst, g.tokens + static_cast<double>(now - g.at) /
                                                                     std::max(1, limits_.reconnectRefillMs));
  g.at = now;
  if (g.tokens < 1) {
    link.held = frame;
    if (!sweep_.isActive()) sweep_.start();
    return;
  }
  g.tokens -= 1;
  CheckTicket(link, frame);
}

void GameServer::CheckTicket(Link& link, const net::CommandFrame& frame) {
  std::uint32_t ticket = 0;
  for (int i = 3; i >= 0; --i)
    ticket = ticket * 256 + frame[net::kTicketOffset + static_cast<std::size_t>(i)];
  // The number of the last frame the client handled: what follows it is sent again.
  const auto echo = static_cast<std::uint16_t>(frame[net::kEchoOffset] | (frame[net::kEchoOffset + 1] << 8));
  for (auto& t : tables_) {
    if (t->Over()) continue;
    const game::Resumed back = t->Resume(ticket, echo, Now(), LoginKey(frame));
    const int seat = back.seat;
    if (seat < 0) continue;
    link.table = t.get();
    link.seat = seat;
    // Whoever held the seat's link before is gone for good.
    for (auto& [socket, other] : links_) {
      if (&other != &link && other.table == t.get() && other.seat == seat) {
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
  // One line for an address, however many it tries: a guesser must not fill the log.
  Guesser& g = guessers_[link.address];
  if (g.wrong++ == 0) {
    out_(QStringLiteral("refused a reconnect from %1: no seat waits for that ticket (more from there are "
                        "counted, not logged)")
             .arg(link.address));
  }
  g.lastWrong = Now();
  net::CommandFrame no = Answer(kReconnectAnswer, 0);
  Refuse(link, no);
}

// One chat line per chat gap, as the client itself paces typed lines (a few at once: its send button and its
// phrases are not paced); the lines of a burst beyond that are dropped, and
// the speaker is told once, with the client's own words, in a line from the table (seat 0). The notice
// carries the number of the last frame the link was sent, so the client's place in the frames stays.
bool GameServer::PaceChat(Link& link, const net::CommandFrame& frame) {
  const std::int64_t now = Now();
  if (ItemMessage(frame)) {
    link.itemTokens =
        std::min<double>(limits_.itemBurst, link.itemTokens + static_cast<double>(now - link.itemAt) /
                                                                  std::max(1, limits_.chatGapMs));
    link.itemAt = now;
    if (link.itemTokens < 1) return false;
    link.itemTokens -= 1;
    return true;
  }
  const bool pause = now - link.chatSeen >= limits_.chatGapMs;
  link.chatSeen = now;
  if (pause) link.chatTold = false;
  link.chatTokens =
      std::min<double>(limits_.chatBurst, link.chatTokens + static_cast<double>(now - link.chatAt) /
                                                                std::max(1, limits_.chatGapMs));
  link.chatAt = now;
  if (link.chatTokens >= 1) {
    link.chatTokens -= 1;
    return true;
  }
  if (!link.chatTold && link.socket) {
    link.chatTold = true;
    out_(QStringLiteral("table %1 seat %2: chat faster than one line in %3 ms, the rest of the burst dropped")
             .arg(link.table->Id())
             .arg(link.seat)
             .arg(limits_.chatGapMs));
    net::CommandRecord r;
    r.command = 19;
    net::CommandFrame f{};
    net::EncodeHeader(r, f);
    const std::vector<std::uint8_t> text = text::Utf8ToGbk("（发送消息太快！）");
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 200), f.begin() + 16);
    f[net::kEchoOffset] = static_cast<std::uint8_t>(link.lastNumber & 0xFF);
    f[net::kEchoOffset + 1] = static_cast<std::uint8_t>(link.lastNumber >> 8);
    link.socket->write(reinterpret_cast<const char*>(f.data()), static_cast<qint64>(f.size()));
  }
  return false;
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
  Link link = it->second;
  links_.erase(it);
  socket->deleteLater();
  if (static_cast<int>(links_.size()) < TotalLimit() / 2) fullTold_ = false;
  if (link.table != nullptr && !link.closing && !link.table->Over()) {
    out_(QStringLiteral("table %1 seat %2: link lost, the seat waits for its player")
             .arg(link.table->Id())
             .arg(link.seat));
    link.table->Drop(link.seat, Now());
  }
  Pump();
}

// A finished game: its closing frames are on their way; the table and everything kept for it go. Its links
// are closing already.
void GameServer::FreeTable(game::Table* table) {
  for (auto& [socket, link] : links_) {
    if (link.table != table) continue;
    link.table = nullptr;
    link.closing = true;
  }
  reported_.erase(table);
  views_.erase(table);
  std::erase_if(tables_, [table](const std::unique_ptr<game::Table>& t) { return t.get() == table; });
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
  std::vector<game::Table*> over;
  for (auto& t : tables_) {
    for (const game::Outgoing& o : t->TakeOutput()) {
      for (auto& [socket, link] : links_) {
        if (link.table != t.get() || link.seat != o.seat || !link.socket) continue;
        if (o.close) {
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
          link.lastNumber =
              static_cast<std::uint16_t>(o.frame[net::kEchoOffset] | (o.frame[net::kEchoOffset + 1] << 8));
          if (link.socket->bytesToWrite() > limits_.maxBacklogBytes) {
            // A client that reads nothing would have the server keep every frame for it.
            out_(QStringLiteral("table %1 seat %2: the client reads nothing, its link is dropped")
                     .arg(t->Id())
                     .arg(o.seat));
            QPointer<QTcpSocket> guarded(link.socket);
            QTimer::singleShot(0, link.socket, [guarded] {
              if (guarded) guarded->abort();
            });
          }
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
      ++gamesOver_;
      DropFromState(*t);
      over.push_back(t.get());
      finished = finished || (games_ > 0 && gamesOver_ >= games_);
      continue;
    }
    if (const auto d = t->NextDeadline()) next = next < 0 ? *d : std::min(next, *d);
  }
  for (game::Table* t : over) FreeTable(t);
  if (finished) {
    // Let the closing frames leave before the program ends.
    QTimer::singleShot(500, this, [this] { Q_EMIT Finished(0); });
    return;
  }
  if (next >= 0) {
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(next - Now(), 0, 1 << 30)));
  } else {
    timer_.stop();
  }
}

}  // namespace qimbo::server
