#include "desktop/replay_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "desktop/control_input.h"
#include "desktop/diagnostics.h"
#include "desktop/folders.h"
#include "desktop/main_form.h"
#include "desktop/replay_table.h"
#include "platform/keys.h"
#include "state/client.h"

namespace qimbo::desktop {

namespace {

using commands::Command;

// The frame numbers at which each hand can be looked at from its start: just after its opening frames (the
// hand's start, the wild tile and the deal), so the dealt tiles are on the table.
std::vector<long long> HandStarts(const std::vector<int>& commands) {
  std::vector<long long> starts;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (commands[i] != static_cast<int>(Command::HandStart)) continue;
    std::size_t j = i + 1;
    while (j < commands.size() && (commands[j] == static_cast<int>(Command::WildTileReveal) ||
                                   commands[j] == static_cast<int>(Command::DealTiles)))
      ++j;
    starts.push_back(static_cast<long long>(j));
  }
  return starts;
}

// The strip of controls: a window of its own, so it never lies over the table.
class ControlStrip : public QWidget {
 public:
  std::function<void(int key)> onKey;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (onKey) onKey(event->key());
  }
  // Closing the strip ends the replay, the table window with it.
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }
};

class ReplayPlayer : public QObject {
 public:
  ReplayPlayer(const net::GameRecord& record, PictureStore& pictures, QString tableFolder)
      : record_(record), pictures_(pictures), tableFolder_(std::move(tableFolder)) {
    for (const net::RecordedFrame& f : record_.frames) {
      if (f.kind == net::RecordedKind::Dispatched) commands_.push_back(net::DecodeHeader(f.bytes).command);
    }
    handStarts_ = HandStarts(commands_);
    for (const int command : commands_) hands_ += command == static_cast<int>(Command::HandStart) ? 1 : 0;

    // The table is a picture of the record: the pointer and the keys never reach its core. Three keys work
    // the replay instead, after the key's own event (the table window may be rebuilt).
    input_.press = input_.release = [](Client&, std::string_view, int, shell::MouseButton) {};
    input_.click = [](Client&, std::string_view, int) {};
    input_.hover = [](Client&, std::string_view, int, double, double) {};
    input_.pointerIsHand = [](const Client&) { return false; };
    input_.windowClick = input_.windowDoubleClick = [](Client&, std::string_view, std::string_view, int) {};
    input_.textEdited = [](Client&, std::string_view, std::string_view, std::size_t) {};
    input_.focusChange = [](Client&, std::string_view, bool) {};
    input_.listScrolled = [](Client&, std::string_view, std::string_view, int) {};
    input_.key = [this](Client&, int key, std::string_view, int) {
      const int qtKey = key == platform::kKeySpace   ? Qt::Key_Space
                        : key == platform::kKeyRight ? Qt::Key_Right
                        : key == platform::kKeyLeft  ? Qt::Key_Left
                                                     : 0;
      if (qtKey != 0) QTimer::singleShot(0, this, [this, qtKey] { Key(qtKey); });
    };

    BuildStrip();
    play_.setInterval(16);
    play_.setTimerType(Qt::PreciseTimer);
    connect(&play_, &QTimer::timeout, this, [this] { Tick(); });
  }

  void Start(long long at) {
    table_ = NewTable();
    FeedTo(at);
    Show();
  }

 private:
  long long Frames() const { return static_cast<long long>(commands_.size()); }
  long long Fed() const { return table_ ? table_->Fed() : 0; }
  // The hand a frame number lies in: hands are counted from their start frame.
  int HandAt(long long fed) const {
    int hand = 0;
    for (long long i = 0; i < fed && i < Frames(); ++i)
      hand += commands_[static_cast<std::size_t>(i)] == static_cast<int>(Command::HandStart) ? 1 : 0;
    return hand;
  }

  std::unique_ptr<ReplayTable> NewTable() {
    auto table = std::make_unique<ReplayTable>(record_, pictures_, tableFolder_,
                                               QDir(DataFolder()).filePath(QStringLiteral("diag")), input_);
    table->Clock().showDuringPause = [this] { Show(); };
    table->Dumps().SetExtraFields([this] { return PositionJson(); });
    // Closing the table window ends the replay, never with the game's farewell to a server.
    table->Form().installEventFilter(this);
    return table;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && table_ && watched == &table_->Form()) {
      event->ignore();
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

  // Brings the table to frame `to`: onwards from where it stands, or from the start in a fresh core when the
  // frame lies behind it (a core cannot be wound back).
  void FeedTo(long long to) {
    QElapsedTimer took;
    took.start();
    FeedOn(std::clamp(to, 0LL, Frames()));
    seekUs_ = took.nsecsElapsed() / 1000;
  }
  void FeedOn(long long to) {
    if (to < Fed()) {
      // The old table goes first: its diagnostics hand the bug-report signal back as they go, and the new
      // table's take it up (two of them at once would share the signal's pipe).
      table_.reset();
      table_ = NewTable();
    }
    while (table_->Fed() < to && table_->FeedNext()) {
    }
    table_->Settle();
  }

  // Each control of the strip runs only between two frames of the table, never inside one.
  template <typename F>
  void Do(F&& step) {
    if (busy_) return;
    busy_ = true;
    step();
    busy_ = false;
    Show();
  }

  void Pause() {
    play_.stop();
    table_->Clock().speed = 0;
  }
  void TogglePlay() {
    Do([this] {
      if (play_.isActive()) {
        Pause();
      } else if (Fed() < Frames()) {
        table_->Clock().speed = speed_;
        wall_.start();
        play_.start();
      }
    });
  }
  void StepTo(long long to) {
    Do([this, to] {
      Pause();
      FeedTo(to);
    });
  }
  void OneTurn() {
    long long to = Fed();
    while (to < Frames()) {
      const int command = commands_[static_cast<std::size_t>(to++)];
      if (command == static_cast<int>(Command::TileDiscarded) ||
          command == static_cast<int>(Command::HandResult))
        break;
    }
    StepTo(to);
  }
  void NextHand() {
    const auto it = std::upper_bound(handStarts_.begin(), handStarts_.end(), Fed());
    StepTo(it == handStarts_.end() ? Frames() : *it);
  }
  void PreviousHand() {
    const int hand = HandAt(Fed());
    StepTo(hand >= 2 ? handStarts_[static_cast<std::size_t>(hand - 2)] : 0);
  }
  void SetSpeed(int speed) {
    speed_ = speed;
    if (play_.isActive()) table_->Clock().speed = speed;
    Show();
  }
  void Key(int qtKey) {
    if (qtKey == Qt::Key_Space) TogglePlay();
    if (qtKey == Qt::Key_Right) StepTo(Fed() + 1);
    if (qtKey == Qt::Key_Left) StepTo(Fed() - 1);
  }

  // The record's time runs at the speed times the wall's: the frames due by then are handed over (their
  // pauses paced inside), then the table's timers run on to that moment.
  void Tick() {
    if (busy_) return;
    busy_ = true;
    const long long target = table_->Clock().NowMs() + wall_.elapsed() * speed_;
    while (table_->NextFrameMs() >= 0 && table_->NextFrameMs() <= target && table_->FeedNext()) Show();
    if (table_->NextFrameMs() < 0 || table_->GetClient().ended) {
      table_->Settle();
      Pause();
    } else {
      table_->RunTo(target);
    }
    // The wall's time spent in the frames' own pauses is already on the record's clock.
    wall_.start();
    busy_ = false;
    Show();
  }

  void BuildStrip() {
    strip_.setWindowTitle(QStringLiteral("Qimbo 回放"));
    strip_.onKey = [this](int key) { Key(key); };
    auto* row = new QHBoxLayout(&strip_);
    row->setContentsMargins(6, 4, 6, 4);
    const auto button = [this, row](const char* name, const QString& text, const QString& tip, auto action) {
      auto* b = new QPushButton(text, &strip_);
      b->setObjectName(QLatin1String(name));
      b->setToolTip(tip);
      b->setFocusPolicy(Qt::NoFocus);  // Space belongs to play and pause, not to the focused button
      connect(b, &QPushButton::clicked, this, action);
      row->addWidget(b);
      buttons_.push_back(b);
      return b;
    };
    button("previousHand", QStringLiteral("◀◀ 上一局"), QStringLiteral("上一局"), [this] { PreviousHand(); });
    button("back", QStringLiteral("◀ 退一帧"), QStringLiteral("退一帧 (←)"), [this] { StepTo(Fed() - 1); });
    playButton_ = button("play", QString(), QStringLiteral("播放/暂停 (空格)"), [this] { TogglePlay(); });
    button("step", QStringLiteral("进一帧 ▶"), QStringLiteral("进一帧 (→)"), [this] { StepTo(Fed() + 1); });
    button("turn", QStringLiteral("下一手 ▶"), QStringLiteral("到下一张打出的牌"), [this] { OneTurn(); });
    button("nextHand", QStringLiteral("下一局 ▶▶"), QStringLiteral("下一局"), [this] { NextHand(); });
    auto* speeds = new QButtonGroup(&strip_);
    for (const int speed : {1, 2, 4, 8}) {
      const std::string name = "speed" + std::to_string(speed);
      QPushButton* b = button(name.c_str(), QStringLiteral("%1×").arg(speed), QStringLiteral("速度"),
                              [this, speed] { SetSpeed(speed); });
      b->setCheckable(true);
      b->setChecked(speed == speed_);
      speeds->addButton(b);
    }
    position_ = new QLabel(&strip_);
    position_->setMinimumWidth(
        position_->fontMetrics().horizontalAdvance(QStringLiteral("第 88/88 局  第 88888/88888 帧  8×")));
    row->addWidget(position_);
  }

  // The strip's texts, and its place: below the table where the screen has room, else above it, else beside
  // it; on a screen no bigger than the table, along the screen's bottom edge.
  void Show() {
    if (!table_) return;
    table_->Form().SyncFromScene();
    const long long fed = Fed();
    playButton_->setText(play_.isActive() ? QStringLiteral("❚❚ 暂停") : QStringLiteral("▶ 播放"));
    position_->setText(QStringLiteral("第 %1/%2 局  第 %3/%4 帧  %5×")
                           .arg(HandAt(fed))
                           .arg(hands_)
                           .arg(fed)
                           .arg(Frames())
                           .arg(speed_));
    if (!strip_.isVisible()) {
      strip_.adjustSize();
      const QRect table = table_->Form().frameGeometry();
      QScreen* screen = table_->Form().screen() ? table_->Form().screen() : QGuiApplication::primaryScreen();
      const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
      const QSize size = strip_.frameGeometry().size();
      QPoint at(table.left(), table.bottom() + 1);
      if (at.y() + size.height() > room.bottom() + 1) at = {table.left(), table.top() - size.height()};
      if (at.y() < room.top()) at = {table.right() + 1, table.top()};
      if (at.x() + size.width() > room.right() + 1) at = {table.left() - size.width(), table.top()};
      if (at.x() < room.left()) at = {room.left(), room.bottom() + 1 - size.height()};
      strip_.move(at);
      strip_.show();
    }
  }

  // The replay's position and where its controls are on the screen, for bug reports and tests.
  std::string PositionJson() const {
    std::string s = "\"replay\":{\"frame\":" + std::to_string(Fed()) +
                    ",\"frames\":" + std::to_string(Frames()) + ",\"hand\":" + std::to_string(HandAt(Fed())) +
                    ",\"hands\":" + std::to_string(hands_) + ",\"speed\":" + std::to_string(speed_) +
                    ",\"seekUs\":" + std::to_string(seekUs_) +
                    ",\"playing\":" + (play_.isActive() ? "true" : "false") + ",\"buttons\":{";
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const QPushButton* b = buttons_[i];
      const QPoint at = b->mapToGlobal(QPoint(0, 0));
      if (i != 0) s += ',';
      s += '"';
      s += b->objectName().toStdString();
      s += "\":[" + std::to_string(at.x()) + "," + std::to_string(at.y()) + "," + std::to_string(b->width()) +
           "," + std::to_string(b->height()) + "]";
    }
    return s + "}}";
  }

  const net::GameRecord& record_;
  PictureStore& pictures_;
  QString tableFolder_;
  std::vector<int> commands_;  // of each dispatched frame, in order
  std::vector<long long> handStarts_;
  int hands_ = 0;
  CoreInput input_;
  std::unique_ptr<ReplayTable> table_;
  ControlStrip strip_;
  QPushButton* playButton_ = nullptr;
  QLabel* position_ = nullptr;
  std::vector<QPushButton*> buttons_;
  QTimer play_;
  QElapsedTimer wall_;
  int speed_ = 1;
  bool busy_ = false;
  long long seekUs_ = 0;  // how long the last move to a frame took, for the figures
};

}  // namespace

int RunReplayWindow(const net::GameRecord& record, PictureStore& pictures, const QString& tableFolder,
                    long long startAt) {
  ReplayPlayer player(record, pictures, tableFolder);
  player.Start(startAt);
  return QApplication::exec();
}

}  // namespace qimbo::desktop
