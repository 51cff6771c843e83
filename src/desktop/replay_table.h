#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "net/game_record.h"
#include "platform/manual_clock.h"

namespace qimbo {
struct Client;
}

namespace qimbo::desktop {

class MainForm;
class Diagnostics;
class PictureStore;
struct CoreInput;

// A replay's clock: time is the record's, not the wall's. The table's timers fire as they would have between
// the recorded frames. A pause moves the record's time on at once, unless the replay is playing: then the
// pause lasts its length divided by the speed on the wall clock, as the player saw it.
class RecordClock : public platform::ManualClock {
 public:
  int SecondsOfDay() const override;
  std::string LocalStamp() const override;
  void WaitSeconds(double seconds) override;
  void SleepSeconds(double seconds) override;

  // 0: every pause is over at once; 1, 2, 4, 8: pauses take their time divided by this.
  int speed = 0;
  // While a paced pause runs: shows the table as it stands (called between the pause's timer ticks).
  std::function<void()> showDuringPause;
};

// One table rebuilt from a game record with no server and no hall: a fresh core, its window and its
// diagnostics, fed the record's dispatched frames one by one on the record's clock. The record and the
// pictures belong to the caller and outlive the table.
class ReplayTable {
 public:
  // `dataFolder`: where the table keeps its own files; `dumpFolder`: where its diagnostics pairs go.
  ReplayTable(const net::GameRecord& record, PictureStore& pictures, const QString& dataFolder,
              const QString& dumpFolder, const CoreInput& input);
  ~ReplayTable();
  ReplayTable(const ReplayTable&) = delete;
  ReplayTable& operator=(const ReplayTable&) = delete;

  // Dispatched frames handed over so far (the frame number shown).
  long long Fed() const { return fed_; }
  // The record time at which the next dispatched frame was handled; -1 when none is left.
  long long NextFrameMs() const;
  // Hands over the next dispatched frame after the timers due before it; false when none is left or the
  // table has ended. A record that keeps the heartbeat ticks has the frame handed over inside the very tick
  // that handed it over live, after exactly the ticks that ran before it, however late a busy machine ran
  // them; the timers other than the heartbeat follow the record's milliseconds.
  bool FeedNext();
  // Runs on to the last thing recorded before the next dispatched frame (what the table sent meanwhile, the
  // moment a bug report was asked for), so the timers stand where they stood then.
  void Settle();
  // Runs the table's timers up to the record time `ms`.
  void RunTo(long long ms);

  RecordClock& Clock();
  Client& GetClient();
  MainForm& Form();
  Diagnostics& Dumps();

 private:
  struct Parts;
  const net::GameRecord& record_;
  std::unique_ptr<Parts> parts_;
  // The heartbeat is held back to the ticks the live table had run before the next dispatched frame.
  void HoldForNext();

  std::size_t next_ = 0;  // index into the record's frames
  long long fed_ = 0;
  long long tickBase_ = 0;  // the replay's heartbeat tick of the record's tick 0
};

// The header field as a number, or `fallback`.
int NumberField(const net::GameRecord& r, const char* key, int fallback);

}  // namespace qimbo::desktop
