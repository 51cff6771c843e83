#include "support/fake_platform.h"

#include <algorithm>
#include <limits>

namespace qimbo::testing {

namespace {

class FakeTimer : public platform::Timer {
 public:
  FakeTimer(std::shared_ptr<FakeClock::TimerData> data, const FakeClock& clock)
      : data_(std::move(data)), clock_(clock) {}
  ~FakeTimer() override { data_->alive = false; }
  void SetEnabled(bool on) override {
    data_->enabled = on;
    if (!on) return;
    data_->due = clock_.NowMs() + data_->interval;
    ++data_->starts;
  }
  bool Enabled() const override { return data_->enabled; }
  void SetInterval(int ms) override {
    data_->interval = ms;
    if (data_->enabled) data_->due = clock_.NowMs() + ms;
  }
  int Interval() const override { return data_->interval; }

 private:
  std::shared_ptr<FakeClock::TimerData> data_;
  const FakeClock& clock_;
};

}  // namespace

std::unique_ptr<platform::Timer> FakeClock::CreateTimer(int intervalMs, std::function<void()> onTick) {
  auto data = std::make_shared<TimerData>();
  data->interval = intervalMs;
  data->onTick = std::move(onTick);
  timers_.push_back(data);
  return std::make_unique<FakeTimer>(data, *this);
}

void FakeClock::Advance(long long ms) {
  After();
  const long long target = now_ + ms;
  for (;;) {
    std::shared_ptr<TimerData> next;
    for (const auto& t : timers_) {
      if (t->alive && t->enabled && t->running != t->starts && t->due <= target &&
          (!next || t->due < next->due))
        next = t;
    }
    if (!next) break;
    now_ = std::max(now_, next->due);
    next->due = now_ + next->interval;  // re-armed before the tick, as a form timer is
    const int outer = next->running;
    next->running = next->starts;
    Before();
    next->onTick();
    After();
    next->running = outer;
  }
  now_ = std::max(now_, target);
  Before();
}

FakeClock::Moment FakeClock::Save() const {
  Moment m;
  m.now = now_;
  for (const auto& t : timers_) m.timers.push_back({t->interval, t->enabled, t->due});
  return m;
}

void FakeClock::Restore(const Moment& m) {
  now_ = m.now;
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    TimerData& t = *timers_[i];
    if (i < m.timers.size()) {
      t.interval = m.timers[i].interval;
      t.enabled = m.timers[i].enabled;
      t.due = m.timers[i].due;
    } else {
      t.enabled = false;
    }
  }
}

std::vector<std::vector<std::uint8_t>> FakeSocket::SentWithCommand(int command) const {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& block : sent) {
    if (block.size() > 3 && block[3] == command) out.push_back(block);
  }
  return out;
}

int FakeHallLink::Count(std::uint32_t message, std::uint32_t wParam) const {
  return static_cast<int>(std::count_if(posted.begin(), posted.end(), [&](const HallMessage& m) {
    return m.message == message && m.wParam == wParam;
  }));
}

int FakeSound::CountEffect(const std::string& suffix) const {
  return static_cast<int>(std::count_if(effects.begin(), effects.end(), [&](const auto& e) {
    return e.first.size() >= suffix.size() &&
           e.first.compare(e.first.size() - suffix.size(), suffix.size(), suffix) == 0;
  }));
}

}  // namespace qimbo::testing

namespace qimbo::testing {

namespace {

class FakeWriter : public platform::FileWriter {
 public:
  FakeWriter(FakeFiles& files, std::string name) : files_(files), name_(std::move(name)) {}
  bool Write(std::string_view bytes) override {
    std::string& file = files_.files[name_];
    if (files_.writeLimit < 0) {
      file.append(bytes);
      return true;
    }
    // A full disk takes what room is left and refuses the rest.
    const auto room = static_cast<std::size_t>(files_.writeLimit);
    const std::size_t taken = std::min(room, bytes.size());
    file.append(bytes.substr(0, taken));
    files_.writeLimit -= static_cast<long long>(taken);
    return taken == bytes.size();
  }
  bool Sync() override { return !files_.syncFails; }
  bool Close() override { return true; }

 private:
  FakeFiles& files_;
  std::string name_;
};

}  // namespace

std::optional<std::string> FakeFiles::Read(std::string_view name) {
  const auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

std::unique_ptr<platform::FileWriter> FakeFiles::Create(std::string_view name) {
  files[std::string(name)].clear();
  return std::make_unique<FakeWriter>(*this, std::string(name));
}

bool FakeFiles::Rename(std::string_view from, std::string_view to) {
  const auto it = files.find(from);
  if (renameFails || it == files.end()) return false;
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[std::string(to)] = std::move(bytes);
  return true;
}

bool FakeFiles::Remove(std::string_view name) {
  const auto it = files.find(name);
  if (it != files.end()) files.erase(it);
  return true;
}

std::vector<std::string> FakeFiles::List(std::string_view folder) {
  const std::string prefix = std::string(folder) + "/";
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files)
    if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos)
      names.push_back(name.substr(prefix.size()));
  return names;
}

int FakeItemPlugin::GetScoreInfo(platform::ItemScoreInfo& out) {
  const std::size_t turn = std::min(static_cast<std::size_t>(scoreAsks), scoreAnswers.size() - 1);
  ++scoreAsks;
  const int answer = scoreAnswers[turn];
  if (answer == 1) out = scoreInfo;
  return answer;
}

}  // namespace qimbo::testing
