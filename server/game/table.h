#pragma once

// One table of the game server, without sockets or clocks: the network side hands it what happened (a player
// sat down, a frame arrived, a link dropped, time passed) and sends the frames it produces to their seats.
// Every wait (a robot thinking, a player's turn time, the pause before robots fill the table, the ready wait
// between hands) is an explicit deadline, so a test can play a whole game by advancing a number.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "net/command_frame.h"
#include "server/rules/hand_engine.h"
#include "server/rules/robot.h"
#include "server/rules/settlement.h"

namespace qimbo::game {

using Tile = int;  // a tile code as the frames carry it

struct TableOptions {
  std::uint64_t seed = 1;
  int hands = 16;           // hands of one game
  int turnSeconds = 10;     // the countdown shown to a player for a decision
  int graceMs = 4000;       // after the countdown the table plays for a silent player
  int seatWaitMs = 3000;    // after the first player sits, robots fill the empty seats
  int robotMs = 400;        // a robot's thinking time
  int readyWaitMs = 30000;  // between hands, the longest wait for players to press Start
  // Between hands robots get ready this long after a player's client shows the sheet (sooner once every
  // player at the table is ready), so the open hands can be seen.
  int robotReadyMs = 4000;
  // A player whose link is lost in the middle of a game (or whose server restarted) has this long to come
  // back with the reconnect ticket: the table waits and the player takes the running hand back. After it a
  // robot plays the seat to the end of the hand; 0 hands the seat to a robot at once.
  int resumeWaitMs = 15000;
  std::int64_t startCoins = 10000;
  std::int64_t baseStake = 100;
  // Between hands a seat whose coins fell below `reliefBelow` is granted `reliefAmount` (低保), so the game
  // can go on; 0 turns it off.
  std::int64_t reliefBelow = 1000;
  std::int64_t reliefAmount = 5000;
  // The hand is drawn when no more than this many tiles are left in the wall (short hands for quick games and
  // tests; 0 plays the wall out).
  int wallReserve = 0;
  // The dealer challenge before every deal, the drawn-hand kong vote before the first.
  bool preHandVotes = true;
  // The seat that deals the first hand (the dealer then passes on as the rules say).
  int firstDealer = 0;
};

// A frame for one seat; `close` asks the network side to drop that seat's link after sending what came
// before it.
struct Outgoing {
  int seat = 0;
  net::CommandFrame frame{};
  bool close = false;
};

// One input the table accepted, with the table's time. The table is deterministic: the same options and the
// same inputs in the same order give the same table, which is how a restarted server rebuilds its tables
// from its state file.
struct TableInput {
  enum class Kind : std::uint8_t { kSit, kReceive, kDrop, kResume, kAdvance, kRestart };
  Kind kind = Kind::kAdvance;
  std::int64_t now = 0;
  int seat = 0;               // kReceive, kDrop
  std::string account;        // kSit
  std::uint32_t ticket = 0;   // kSit (the ticket handed out, 0: drawn by the table), kResume
  std::string key;            // kSit, kResume: the login key the request carried
  std::uint16_t echo = 0;     // kResume
  net::CommandFrame frame{};  // kReceive
};

// What a reconnect request found: the seat taken back (-1: the ticket names no seat away from this table),
// whether the player plays the seat at once (false: a robot finishes the running hand, the player plays again
// from the next deal), and how many frames the player was sent again.
struct Resumed {
  int seat = -1;
  bool playsOn = false;
  int framesAgain = 0;
};

// What one hand moved, for the console and the tests.
struct HandRecord {
  int number = 0;
  int dealer = 0;
  int winner = -1;     // -1: a drawn hand
  int discarder = -1;  // -1: won on the own draw, or drawn
  std::array<std::int64_t, 4> change{};
  std::array<std::int64_t, 4> coins{};  // after the hand
};

class Table {
 public:
  Table(int id, TableOptions options);

  int Id() const { return id_; }
  // A seat for a newcomer, or -1 when the table is full or already playing.
  int FreeSeat() const;
  // Seats a player who logged in with `account` (UTF-8); returns the seat or -1. `ticket` is the player's
  // reconnect ticket: a server open to others draws it from the system's random source; 0 lets the table
  // draw one from its seed (repeatable, for tests only).
  // `key` is the login key the player logged in with (bytes 32 on of the login request): a reconnect request
  // carries it again, and the seat is given back only to a request with both the ticket and the key, so a
  // hall that hands out secret keys adds their bits to the ticket's 32.
  int Sit(const std::string& account, std::int64_t now, std::uint32_t ticket = 0,
          const std::string& key = {});
  // A frame from the player at `seat`.
  void Receive(int seat, const net::CommandFrame& frame, std::int64_t now);
  // The link of `seat` is gone. Before the game the seat is given up. During it the table waits for the
  // player's return for the resume wait, then a robot plays the seat.
  void Drop(int seat, std::int64_t now);
  // A reconnect request with `ticket` and the echo pair (the number of the last frame the player's client
  // handled). A player back within the resume wait is sent again every frame after the echoed one and plays
  // on in the running hand; one back later gets the results of the hands that ended meanwhile and takes over
  // the seat at the next deal. The ticket is held against every seat in constant time.
  Resumed Resume(std::uint32_t ticket, std::uint16_t echo, std::int64_t now, const std::string& key = {});
  // The most bytes of a login key that a reconnect request carries again (bytes 32-259).
  static constexpr std::size_t kKeyBytes = 228;
  // The table was rebuilt by a restarted server: every player's link is gone, and the table waits for them as
  // for lost links.
  void Restart(std::int64_t now);
  // Applies an input from the state file (nothing is recorded while it runs).
  void Replay(const TableInput& input);
  // Every input the table accepts from here on goes to `recorder` before its frames are produced.
  void SetRecorder(std::function<void(const TableInput&)> recorder) { recorder_ = std::move(recorder); }
  // Lets a watcher follow the running game: the table as it stands (dealer and dice, the four profiles, each
  // seat's melds, concealed tiles and discard count), then every frame the table shows. The watcher's id
  // (kFirstWatcher and up), or -1 before the game or after it.
  int Watch(std::int64_t now);

  void Advance(std::int64_t now);
  std::optional<std::int64_t> NextDeadline() const;
  std::vector<Outgoing> TakeOutput();

  bool Started() const { return phase_ != Phase::kSeating; }
  // A hand is being played: dealt, and waiting for a seat's move or the answers to a discard.
  bool InPlay() const { return phase_ == Phase::kTurn || phase_ == Phase::kClaims; }
  bool Over() const { return phase_ == Phase::kOver; }
  int HandNumber() const { return handNumber_; }
  const std::vector<HandRecord>& Hands() const { return history_; }
  std::array<std::int64_t, 4> Coins() const;
  int Refused() const { return refused_; }  // frames turned down as illegal moves
  // Of those, moves that came when it was not the seat's turn (a player too late, after the table played
  // for it).
  int RefusedOutOfTurn() const { return refusedOutOfTurn_; }
  // How many times the player at `seat` pressed Start after a settlement (robots never do).
  int Readies(int seat) const { return seat >= 0 && seat < 4 ? readies_[static_cast<std::size_t>(seat)] : 0; }
  bool Human(int seat) const;
  // The hand in play (none before the first deal).
  const rules::HandEngine* Engine() const { return engine_ ? &*engine_ : nullptr; }
  std::string SeatName(int seat) const;

  // Watchers get seat numbers from here on.
  static constexpr int kFirstWatcher = 4;
  // The frames kept for a player's return: a hand has a few hundred; a table that stands still (or chat)
  // must not make them grow without end. Beyond these the oldest go, and a player whose last frame went
  // takes the seat back at the next deal.
  static constexpr std::size_t kRecentFrames = 2048;
  static constexpr std::size_t kMissedFrames = 512;

 private:
  enum class Phase { kSeating, kChallenges, kDealerAnswer, kKongVote, kTurn, kClaims, kReady, kOver };

  struct SeatState {
    bool taken = false;
    bool human = false;
    bool connected = false;
    std::string account;
    std::string nickname;
    std::int64_t coins = 0;
    std::uint32_t ticket = 0;
    std::string key;
    bool ready = false;
    // Back on a new link in the middle of a hand: the robot finishes the hand, the player sees its result and
    // plays again from the next deal.
    bool rejoining = false;
    std::deque<net::CommandFrame> missed;  // the hand results the seat's player did not see while away
    // Away, with the table waiting for the player's return until then.
    std::optional<std::int64_t> waitUntil;
    // Every frame to the seat carries a number in bytes 260-261 (never 0); the client echoes the last one it
    // handled in its reconnect request. `recent` holds the frames of this hand and the one before.
    std::uint16_t lastNumber = 0;
    // When the player's client will have taken every frame sent to it (one a frame period, and its pauses).
    std::int64_t intakeUntil = 0;
    std::deque<net::CommandFrame> recent;
  };

  // Frames out.
  void Send(int seat, const net::CommandFrame& f);
  void Broadcast(const net::CommandFrame& f);
  void SendToWatchers(const net::CommandFrame& f);
  net::CommandFrame ProfileFrame(int about, int seatField) const;

  void StartGame(std::int64_t now);
  void StartHand(std::int64_t now);
  void Flush(std::int64_t now);
  void Show(const rules::HandEvent& e);
  rules::HandEvents ReserveDrawnEvents() const;
  void OpenChallenges(std::int64_t now);
  void OnChallengeFrame(int seat, const net::CommandFrame& f, std::int64_t now);
  void OnKongVoteFrame(int seat, const net::CommandFrame& f, std::int64_t now);
  void CloseChallenges(std::int64_t now);  // answers for the silent, then the dealer's turn to answer
  void CloseDealerAnswer(std::int64_t now);
  void CloseKongVote(std::int64_t now);
  void Deal(std::int64_t now);
  // When the table stops waiting for the answers of the seats in `asked` (bit per seat): at once for robots,
  // the players' countdown and more for people.
  std::int64_t VoteDeadline(std::int64_t now, unsigned asked = 0xf) const;
  void PromptTurn(int seat, std::int64_t now);
  void OpenClaims(std::int64_t now);
  bool Answered(int seat) const { return claimAnswered_[static_cast<std::size_t>(seat)]; }
  void EndHand(std::int64_t now);
  void BeginReady(std::int64_t now, std::int64_t robotsReady);
  bool MarkReady(int seat);  // false when the seat was ready already (or the table is not between hands)
  void RobotsGetReady(std::int64_t now);
  void AfterReady(std::int64_t now);
  std::string LevelName(int seat) const;
  void NextHandOrOver(std::int64_t now);
  void GrantRelief();
  void GameOver();

  void OnTurnFrame(int seat, const net::CommandFrame& f, std::int64_t now);
  void OnClaimFrame(int seat, const net::CommandFrame& f, std::int64_t now);
  void OnReady(int seat, std::int64_t now);
  void PlayForTurnSeat(std::int64_t now);  // a robot, or the table for a silent player
  void AnswerForClaimants();
  bool PlayedByRobot(int seat) const;
  std::int64_t DecisionDeadline(int seat, std::int64_t now) const;
  static int ClientPauseMs(const net::CommandFrame& f);
  std::int64_t SeenBy(int seat, std::int64_t now) const;
  void Refuse();

  // Waiting for players away: while any seat waits, the table's own deadlines stand still (robots do not
  // play on, nobody's time runs out); the moves of the players at the table are still taken.
  void Record(const TableInput& input);
  void Run(std::int64_t now);  // every deadline due by `now`
  bool Waiting() const;
  std::optional<std::int64_t> EarliestWait() const;
  void BeginWait(int seat, std::int64_t now);
  void EndWait(int seat, std::int64_t now);
  void RobotTakesOver(int seat, std::int64_t now);

  int id_;
  TableOptions o_;
  std::mt19937_64 rng_;
  std::array<SeatState, 4> seats_{};
  std::vector<int> watchers_;  // watcher ids (kFirstWatcher and up)
  int nextWatcher_ = kFirstWatcher;
  Phase phase_ = Phase::kSeating;
  std::optional<std::int64_t> deadline_;
  std::vector<Outgoing> out_;
  std::function<void(const TableInput&)> recorder_;
  bool replaying_ = false;
  std::int64_t waitFrom_ = 0;                   // when the current wait for absent players began
  std::optional<std::int64_t> deadlineAtWait_;  // the table's deadline then

  // The hand in play.
  std::vector<rules::Robot> robots_;  // one per seat, for empty seats and players away
  std::optional<rules::HandEngine> engine_;
  std::size_t eventsSent_ = 0;  // the engine's events already shown
  bool reserveDrawn_ = false;   // the short wall ended the hand
  int handNumber_ = 0;
  int dealer_ = 0;
  Tile wild_ = 0, indicator_ = 0;
  std::array<int, 6> dice_{};
  int turn_ = 0;
  std::array<bool, 4> claimAnswered_{};  // players who answered the open claim window
  std::array<int, 4> challenge_{};       // per seat: 1 a challenge of the dealer this hand
  std::array<bool, 4> answered_{};       // the open vote's answers
  std::array<int, 4> votes_{};           // kong vote: 1 kongs void, 2 kept
  bool dealerKick_ = false;              // the dealer answered 庄踹
  rules::DrawKongRule drawKongRule_ = rules::DrawKongRule::KongsVoid;
  std::vector<HandRecord> history_;
  int refused_ = 0;
  int refusedOutOfTurn_ = 0;
  std::array<int, 4> readies_{};
  std::optional<std::int64_t> robotsReadyAt_;  // between hands, until the robots have got ready
  std::int64_t readyWaitUntil_ = 0;            // between hands, the end of the wait for the players
  std::int64_t now_ = 0;                       // the latest time the table was given
};

// A player's client takes one frame from its link every second tick of its 50 ms main timer.
inline constexpr int kClientFrameMs = 100;

}  // namespace qimbo::game
